/*
 * Shows one of three stacked pages: a loading widget at index 0, a plain-text error label at index
 * 1, and a scrolling column of rows at index 2. showing() maps the current index back to those
 * three states, and setRows rebuilds the column on every call.
 */
#include "app/presentation/desktop/pages/tasks/list_body.h"

#include "app/presentation/desktop/common/loading.h"
#include "app/presentation/desktop/common/plain_scroll_area.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quelmo {

ListBody::ListBody(QWidget *parent)
    : QStackedWidget(parent)
    , m_error(new QLabel(this))
{
    addWidget(customLoading());
    m_error->setObjectName(QStringLiteral("listError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    addWidget(m_error);
    auto *rowsPage = new QWidget;
    m_rows = new QVBoxLayout(rowsPage);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // The trailing stretch keeps the rows packed at the top. setRows relies on it staying the last
    // item, because it inserts before it and removes everything else.
    m_rows->addStretch(1);
    addWidget(plainScrollArea(rowsPage, this));
}

ListBody::Showing ListBody::showing() const
{
    switch (currentIndex()) {
    case 0:
        return Showing::loading;
    case 1:
        return Showing::error;
    default:
        return Showing::rows;
    }
}

QString ListBody::errorText() const
{
    return m_error->text();
}

void ListBody::showLoading()
{
    setCurrentIndex(0);
}

void ListBody::showError(const QString &text)
{
    m_error->setText(text);
    setCurrentIndex(1);
}

void ListBody::setRows(const QList<QWidget *> &rows, const std::function<QWidget *()> &separator)
{
    // Removes every item except the final stretch and deletes its widget, so rows and separators
    // from the previous call are freed.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A separator goes only between rows: for three rows separator() is called twice, and for
        // zero or one row it is never called.
        if (i > 0)
            m_rows->insertWidget(m_rows->count() - 1, separator());
        m_rows->insertWidget(m_rows->count() - 1, rows.at(i));
    }
    setCurrentIndex(2);
}

} // namespace quelmo
