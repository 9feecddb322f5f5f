#pragma once

// A list of records as a table: a header of titles over painted rows (RecordView, a list view
// over a RecordsModel), with the spinner while the list loads and the error's text when it fails.
// No widget is made per row: rows are painted from their cells when they show, and their buttons
// are places of the painted row that the view hit-tests.

#include "ui/common/decorated_box.h"
#include "ui/common/row_painter.h"

#include <QListView>
#include <QImage>
#include <QPixmap>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;

namespace quelmo {

class RecordsModel;

// The header of a table: its titles in the columns of the rows, on a textured bar with rounded
// corners. A title wraps onto a second line where its column is narrow; no title is cut.
struct HeaderStyle
{
    QString texture;
    QColor color;
    int textSize = 14;
    QFont::Weight weight = QFont::Medium;
    QMargins padding = QMargins(10, 10, 10, 10);
};

class TableHeader final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableHeader)

public:
    // `spacing`: between the columns, as in the rows.
    TableHeader(QStringList titles, QList<ListColumn> columns, int spacing, HeaderStyle style,
                QWidget *parent = nullptr);

    const QStringList &titles() const { return m_titles; }
    QFont titleFont() const;
    // Room kept at the right for the rows' scroll bar, so that the columns line up.
    void setTrailingSpace(int pixels);
    // How many lines the longest title takes at the present width, and where each title stands.
    int titleLines() const;
    QList<QRect> titleRects() const { return titleRects(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QList<QRect> titleRects(int width) const;
    int linesAt(int width) const;

    QStringList m_titles;
    QList<ListColumn> m_columns;
    int m_spacing;
    HeaderStyle m_style;
    int m_trailing = 0;
    // The lines at the widths the layouts asked: each answer wraps every title, and a layout asks
    // the same widths again and again while a page opens.
    mutable QHash<int, int> m_linesAt;
};

// The painted rows. A press on a row's button (or acting badge) gives actionClicked; a press
// elsewhere on a row gives rowClicked. Buttons show the pointing hand and a light disc under the
// pointer; a text cut with an ellipsis shows its whole text as a tooltip.
//
// Rows (the list mode without a record size) are all of the style's height and as wide as the
// view: a row's place is its index times that height, so the view keeps no layout of its rows,
// and rows that arrive (a page) only lengthen the scroll range, however long the list. Such a view
// paints what lies under it itself (a picture of its parents' painting, kept until it moves or
// resizes), so that it is opaque: a scroll moves the pixels already painted and paints only the
// strip it uncovers. That picture is as large as the viewport and is let go while the view is
// hidden (a page left, a tab not chosen): only the lists that show hold one, and the first paint
// after it shows again makes it anew. Cards (the icon mode, or a record size) are laid out by
// QListView.
class RecordView final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordView)

public:
    // Lays out the record of `row` in `rect`, and paints it when `painter` is given; `hover` is
    // where the pointer stands. Without one, a row is its model's cells in the style's columns.
    using RecordLayout = std::function<RowGeometry(QPainter *painter, const QRect &rect, int row,
                                                   std::optional<QPoint> hover)>;

    explicit RecordView(RowStyle style, QWidget *parent = nullptr);

    void setRecordLayout(RecordLayout layout);
    // The size of every record (cards in a grid); none: the style's row height, the view's width.
    void setRecordSize(std::optional<QSize> size);
    std::optional<QSize> recordSize() const { return m_recordSize; }
    RowGeometry layoutRecord(QPainter *painter, const QRect &rect, int row) const;

    const RowStyle &rowStyle() const { return m_style; }
    RecordsModel *records() const;
    // Where a row's action lies, in the viewport's coordinates; empty when the row, as it shows,
    // has none.
    QRect actionRect(int row, const QString &action) const;
    // The row's geometry as it shows (cells, actions, tooltips), in the viewport's coordinates.
    RowGeometry rowGeometry(int row) const;
    std::optional<QPoint> hoverPoint() const { return m_hover; }
    // Whether the picture of what lies under the rows is held (for tests): from the first paint
    // of rows until the view is hidden.
    bool holdsBackdrop() const { return !m_backdrop.isNull(); }
    // How many rows the last paint drew from images rendered on the render threads (for tests):
    // none when it painted its rows in place.
    int rowsPaintedApart() const { return m_rowsApart; }

    void reset() override;
    void doItemsLayout() override;
    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    void rowClicked(int row);
    void actionClicked(int row, const QString &action);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    // What the parents paint under the viewport, drawn in `region`; the picture is made again
    // when the viewport has moved in its window or changed size.
    void paintBackdrop(QPainter &painter, const QRegion &region);
    void followBackdrop();
    // Paints the rows from `first` to `last` (and the backdrop in `region`) on the render threads
    // and this one, each row into an image of its own over the pixels it covers, when that gives
    // the very pixels painting them in place gives; false when they are to be painted in place.
    bool paintRowsApart(QPainter &painter, const QRegion &region, int first, int last);
    // Makes an opaque picture opaque in its format too, and gives its colour when it has one.
    static std::optional<QColor> plainBackdrop(QImage &backdrop);
    void followPlacement();
    std::optional<RowTarget> actionAt(const QPoint &point, int *row = nullptr) const;
    // Whether the view shows rows placed by arithmetic (not cards), and the rows it has.
    bool placesRows() const;
    int rowTotal() const;

    RowStyle m_style;
    RecordLayout m_layout;
    std::optional<QSize> m_recordSize;
    std::optional<QPoint> m_hover;
    int m_pressedRow = -1;
    QImage m_backdrop;
    int m_rowsApart = 0;
    QAbstractItemDelegate *m_delegate = nullptr;
    QPoint m_backdropAt;
    std::optional<QColor> m_backdropColor;
};

// The header, then the rows (or the spinner, or the error's text, or the empty text when set).
class RecordTable final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordTable)

public:
    // The model stays the caller's (give it a parent); the titles' longest words widen their
    // columns' minimums. Without titles there is no header.
    RecordTable(RecordsModel *model, RowStyle rows, QStringList titles, HeaderStyle header,
                QWidget *parent = nullptr);

    RecordsModel *model() const { return m_model; }
    RecordView *view() const { return m_view; }
    TableHeader *header() const { return m_header; }
    // Shown centred in place of the rows when the list is empty; none by default.
    void setEmptyText(const QString &text);

    bool isLoading() const;
    // The error's text while it shows, else empty.
    QString errorText() const;
    // The empty text while it shows, else empty.
    QString messageText() const;

    // The header styles of the lists: on the grey texture (the reception's tables), on the blue.
    static HeaderStyle greyHeader();
    static HeaderStyle blueHeader();

Q_SIGNALS:
    void rowClicked(int row);
    void actionClicked(int row, const QString &action);

private:
    void follow();
    void alignHeader();
    bool eventFilter(QObject *watched, QEvent *event) override;

    RecordsModel *m_model;
    TableHeader *m_header = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_empty = nullptr;
    RecordView *m_view = nullptr;
    QString m_emptyText;
};

} // namespace quelmo
