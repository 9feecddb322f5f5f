#pragma once

// Presses on the painted rows of a list of records (RecordView), as a user would: on a row, or on
// the place of one of its buttons. Header-only, for the screen tests (they link quelmo_ui).

#include "ui/common/record_table.h"
#include "ui/common/records_model.h"
#include "support/async_test.h"

#include <QScrollBar>
#include <QTest>

namespace quelmo::test {

// Brings the row into view; false when the list has no such row.
inline bool showRow(RecordView *view, int row)
{
    if (!view || !view->model() || row < 0 || row >= view->model()->rowCount())
        return false;
    view->scrollTo(view->model()->index(row, 0));
    drainEvents();
    return true;
}

// A press in the middle of the row, away from its buttons: its left end.
inline bool clickRow(RecordView *view, int row)
{
    if (!showRow(view, row))
        return false;
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 12, rect.center().y()));
    drainEvents();
    return true;
}

// A press on the row's action (a button, a badge that acts); false when the row shows none.
inline bool clickAction(RecordView *view, int row, const QString &action)
{
    if (!showRow(view, row))
        return false;
    const QRect rect = view->actionRect(row, action);
    if (rect.isEmpty())
        return false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    drainEvents();
    return true;
}

// Scrolls the view to its end, again and again while the list brings more rows, until it has
// them all; returns how many there are.
inline int scrollToEnd(RecordView *view)
{
    QAbstractItemModel *model = view->model();
    while (model->canFetchMore({})) {
        const int known = model->rowCount();
        view->scrollToBottom();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        if (!spinUntil([&] { return model->rowCount() != known || !model->canFetchMore({}); }))
            break;
    }
    return model->rowCount();
}

} // namespace quelmo::test
