#include "ui/common/record_table.h"

#include "ui/common/asset_images.h"
#include "ui/common/loading.h"
#include "ui/common/records_model.h"
#include "ui/common/row_renderers.h"
#include "base/ui_data.h"

#include <QAccessible>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace quelmo {
namespace {

// The lines of `text` wrapped at its spaces within `width`.
QStringList wrapped(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// The thin line under a row that another follows.
void paintSeparator(QPainter &painter, const QRect &row, const RowStyle &style)
{
    // A filled one-pixel rectangle: the raster engine fills it in place, where a drawn line goes
    // through its stroker (and its thread pool) for every row.
    const QRect line = row.marginsRemoved(style.separatorInset);
    painter.fillRect(QRect(line.left(), row.bottom(), line.width(), 1),
                     UIData::withOpacity(UIData::colors().black, 0.1));
}

// Fills `region` with what lies under the rows: the picture of the parents (at its own device
// pixel ratio, the viewport's), or the one colour it is of.
void fillBackdrop(QPainter &painter, const QRegion &region, const QImage &backdrop,
                  const std::optional<QColor> &color)
{
    const qreal ratio = backdrop.devicePixelRatio();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &rect : region) {
        if (color)
            painter.fillRect(rect, *color);
        else
            painter.drawImage(rect, backdrop, QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio));
    }
    painter.restore();
}

// Paints a row from its cells, with the thin line under it.
class RowDelegate final : public QStyledItemDelegate
{
public:
    explicit RowDelegate(RecordView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return m_view->recordSize().value_or(QSize(0, m_view->rowStyle().height));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const RecordsModel *model = m_view->records();
        if (!model)
            return;
        const RowStyle &style = m_view->rowStyle();
        m_view->layoutRecord(painter, option.rect, index.row());
        if (style.separators && index.row() + 1 < model->rowCount())
            paintSeparator(*painter, option.rect, style);
    }

private:
    RecordView *m_view;
};

// The parents of `widget` from the window down, each alone (without its children), over the
// widget's place: what shows through the widget where it paints nothing.
QImage pictureOfParents(QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    QImage picture(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QList<QWidget *> chain;
    for (QWidget *parent = widget->isWindow() ? nullptr : widget->parentWidget(); parent;
         parent = parent->isWindow() ? nullptr : parent->parentWidget())
        chain.prepend(parent);
    for (QWidget *parent : std::as_const(chain))
        parent->render(&picture, QPoint(), QRegion(QRect(widget->mapTo(parent, QPoint()), widget->size())),
                       parent->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
    return picture;
}

// Whether each pixel of `image` (of a 32-bit format) is opaque.
bool opaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (!std::all_of(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; }))
            return false;
    }
    return true;
}

// The rows' scroll bar. A move of the slider, and a change of its length as the rows read in
// lengthen the range, repaint where the slider was and where it is (the groove between stays as it
// was painted), not the whole bar and the parents under it; at either end of the range, where the
// style may show its arrows otherwise, the whole bar is repainted.
//
// What does not move with the value (the groove) is painted once into a kept image; the bar as the
// style shows it with the slider at its place is that image with the slider, the pages and the
// arrows painted over it, made once for each place the slider stands at and copied by each paint
// while the slider stays there. That is used only where it shows the very pixels the style's whole
// paint shows (checked when the groove is kept), and never over an empty range, under the pointer
// or while a button holds the bar: the style then paints the bar whole, as QScrollBar does.
class RowScrollBar final : public QScrollBar
{
public:
    explicit RowScrollBar(QWidget *parent)
        : QScrollBar(Qt::Vertical, parent)
    {}

protected:
    void sliderChange(SliderChange change) override
    {
        const QRect was = std::exchange(m_slider, sliderRect());
        const int value = this->value();
        const bool atEnd = value == minimum() || value == maximum() || m_value == m_minimum ||
                           m_value == m_maximum;
        m_value = value;
        m_minimum = minimum();
        m_maximum = maximum();
        const bool moved = change == SliderValueChange || change == SliderRangeChange;
        if (!moved || atEnd || was.isEmpty() || m_slider.isEmpty()) {
            QScrollBar::sliderChange(change);
            return;
        }
        // The style draws the slider's outline a pixel or two beyond its rectangle.
        const int margin = 3;
        update(was.united(m_slider).adjusted(-margin, -margin, margin, margin).intersected(rect()));
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QScrollBar::resizeEvent(event);
        m_slider = sliderRect();
        m_opaque.reset();
        m_kept.reset();
    }

    void changeEvent(QEvent *event) override
    {
        QScrollBar::changeEvent(event);
        m_slider = sliderRect();
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange ||
            event->type() == QEvent::EnabledChange) {
            m_opaque.reset();
            m_kept.reset();
        }
    }

    bool event(QEvent *event) override
    {
        // The style shows the part under the pointer, and the part pressed, from what QScrollBar
        // keeps of them to itself: while the pointer is over the bar it is painted whole.
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverMove)
            m_hovered = true;
        else if (event->type() == QEvent::HoverLeave)
            m_hovered = false;
        return QScrollBar::event(event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
            m_pressed = true;
        QScrollBar::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // QScrollBar lets the pressed part go when the last button is released.
        if (!(event->buttons() & ~event->button()))
            m_pressed = false;
        QScrollBar::mouseReleaseEvent(event);
    }

    void hideEvent(QHideEvent *event) override
    {
        m_pressed = false;
        QScrollBar::hideEvent(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        if (!m_opaque)
            m_opaque = paintsOpaque();
        if (testAttribute(Qt::WA_OpaquePaintEvent) != *m_opaque)
            setAttribute(Qt::WA_OpaquePaintEvent, *m_opaque);
        if (!paintOverKeptParts())
            QScrollBar::paintEvent(event);
    }

private:
    // The parts the style paints where the value puts them.
    static constexpr QStyle::SubControls movingParts =
        QStyle::SC_ScrollBarSlider | QStyle::SC_ScrollBarAddPage | QStyle::SC_ScrollBarSubPage;
    // The arrows, which the style may paint over the slider's edge where the slider meets them.
    static constexpr QStyle::SubControls arrowParts = QStyle::SC_ScrollBarSubLine | QStyle::SC_ScrollBarAddLine;

    // What the style is given to paint the bar whole, as QScrollBar::paintEvent gives it with
    // nothing under the pointer and nothing pressed.
    QStyleOptionSlider restingOption() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_All;
        option.activeSubControls = QStyle::SC_None;
        return option;
    }

    // A clear picture of the bar, at its device pixel ratio, with the style's `parts` of
    // `option` painted on `under` (a clear one when null).
    QImage painted(const QStyleOptionSlider &option, QStyle::SubControls parts, const QImage *under = nullptr) const
    {
        const qreal ratio = devicePixelRatioF();
        QImage image = under ? under->copy() : QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        if (!under)
            image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        QStyleOptionSlider partial = option;
        partial.subControls = parts;
        style()->drawComplexControl(QStyle::CC_ScrollBar, &partial, &painter, this);
        return image;
    }

    // What the kept image was painted for: everything the style reads but the value and the range
    // (which move and size the slider alone: a page read in lengthens the range).
    struct KeptFor
    {
        QSize size;
        qreal ratio = 0;
        const QStyle *style = nullptr;
        qint64 palette = 0;
        QPalette::ColorGroup group = QPalette::Active;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;

        bool operator==(const KeptFor &) const = default;
    };

    KeptFor keptFor(const QStyleOptionSlider &option) const
    {
        return {.size = size(),
                .ratio = devicePixelRatioF(),
                .style = style(),
                .palette = option.palette.cacheKey(),
                .group = option.palette.currentColorGroup(),
                .state = option.state,
                .direction = option.direction};
    }

    // How many places of the slider the bar is kept for.
    static constexpr size_t keptPlaces = 3;

    // The bar as the style paints it with the slider at one place.
    struct Shown
    {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        QImage image;
    };

    struct Kept
    {
        KeptFor keptFor;
        // The groove: all but the moving parts and the arrows. Null where painting over it would
        // not show what the whole paint shows.
        QImage image;
        // The latest places first. The end of a list that reads its rows in as it is scrolled
        // shows the slider at one place at the end of the range and before it, in turn.
        std::vector<Shown> shown;
    };

    // The groove painted once for `option`, if the slider, the pages and the arrows painted over it
    // show what the style's whole paint shows: tried with the slider at either end and next to it
    // (where it meets the arrows, which a style may show otherwise at an end) and in the middle (a
    // style that paints the groove after the slider's place differs between them). And the bar is
    // shown by the slider's place: two values with the slider at the same place paint the same.
    Kept keep(const QStyleOptionSlider &option) const
    {
        Kept kept{.keptFor = keptFor(option),
                  .image = painted(option, QStyle::SC_All & ~(movingParts | arrowParts)),
                  .shown = {}};
        const auto at = [&option](int value) {
            QStyleOptionSlider moved = option;
            moved.sliderValue = moved.sliderPosition = value;
            return moved;
        };
        const int middle = option.minimum / 2 + option.maximum / 2;
        for (const int value : {option.minimum, option.minimum + 1, middle, option.maximum - 1, option.maximum}) {
            if (painted(at(value), movingParts | arrowParts, &kept.image) != painted(at(value), QStyle::SC_All)) {
                kept.image = QImage();
                return kept;
            }
        }
        if (middle + 1 < option.maximum && sliderPlace(at(middle)) == sliderPlace(at(middle + 1)) &&
            painted(at(middle), QStyle::SC_All) != painted(at(middle + 1), QStyle::SC_All)) {
            kept.image = QImage();
            return kept;
        }
        // An opaque groove is kept without its alpha, and so is the bar painted over it: copying
        // that is then a blit into the window's pixels, where an image with alpha is blended line
        // by line (on the raster engine's thread pool when they are many).
        if (opaque(kept.image))
            kept.image = kept.image.convertToFormat(QImage::Format_RGB32);
        return kept;
    }

    // Paints the bar as the copy of what the style shows with the slider at its place, where that
    // shows the pixels of the whole paint; false where the bar is to be painted whole.
    bool paintOverKeptParts()
    {
        if (!*m_opaque || m_hovered || m_pressed || underMouse())
            return false;
        const QStyleOptionSlider option = restingOption();
        // Over an empty range a style may show every part disabled.
        if (option.maximum <= option.minimum)
            return false;
        if (!m_kept || m_kept->keptFor != keptFor(option))
            m_kept = keep(option);
        if (m_kept->image.isNull())
            return false;
        const Shown at{.slider = sliderPlace(option),
                       .atMinimum = option.sliderValue == option.minimum,
                       .atMaximum = option.sliderValue == option.maximum,
                       .image = {}};
        std::vector<Shown> &shown = m_kept->shown;
        auto known = std::find_if(shown.begin(), shown.end(), [&at](const Shown &one) {
            return one.slider == at.slider && one.atMinimum == at.atMinimum && one.atMaximum == at.atMaximum;
        });
        if (known == shown.end()) {
            if (shown.size() == keptPlaces)
                shown.pop_back();
            known = shown.insert(shown.begin(), at);
            known->image = painted(option, movingParts | arrowParts, &m_kept->image);
        }
        QPainter painter(this);
        // The paint is clipped to its region: only that part of the image is copied.
        if (known->image.hasAlphaChannel())
            painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(), known->image);
        return true;
    }

    // The bar is opaque when its painting covers each of its pixels with an opaque colour (as the
    // usual styles paint its groove): its parents, a dozen widgets from the window down, are then
    // not painted under it each time the slider moves, and it shows the same pixels. Found by
    // having the style paint it once on a clear picture, again when its size, style or colours
    // change. A bar that the style fades in and out (a transient one) is never taken as opaque.
    bool paintsOpaque() const
    {
        if (size().isEmpty() || style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this))
            return false;
        return opaque(painted(restingOption(), QStyle::SC_All));
    }

    QRect sliderRect() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return sliderPlace(option);
    }

    QRect sliderPlace(const QStyleOptionSlider &option) const
    {
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    }

    QRect m_slider;
    std::optional<bool> m_opaque;
    std::optional<Kept> m_kept;
    bool m_hovered = false;
    bool m_pressed = false;
    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = 0;
};

} // namespace

// ---- header ----

TableHeader::TableHeader(QStringList titles, QList<ListColumn> columns, int spacing, HeaderStyle style,
                         QWidget *parent)
    : DecoratedBox(parent)
    , m_titles(std::move(titles))
    , m_columns(std::move(columns))
    , m_spacing(spacing)
    , m_style(std::move(style))
{
    setObjectName(QStringLiteral("tableHeader"));
    setRadius(10);
    setPadding(m_style.padding);
    if (!m_style.texture.isEmpty())
        setBackgroundImage(m_style.texture, ImageFit::cover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QFont TableHeader::titleFont() const
{
    QFont title = font();
    title.setPixelSize(m_style.textSize);
    title.setWeight(m_style.weight);
    return title;
}

void TableHeader::setTrailingSpace(int pixels)
{
    if (m_trailing == pixels)
        return;
    m_trailing = pixels;
    m_linesAt.clear();
    updateGeometry();
    update();
}

QList<QRect> TableHeader::titleRects(int width) const
{
    const QRect area(m_style.padding.left(), m_style.padding.top(),
                     width - m_style.padding.left() - m_style.padding.right() - m_trailing, 0);
    return columnRects(m_columns, area, m_spacing);
}

int TableHeader::linesAt(int width) const
{
    if (const auto known = m_linesAt.constFind(width); known != m_linesAt.cend())
        return *known;
    const QList<QRect> rects = titleRects(width);
    const QFont font = titleFont();
    qsizetype lines = 1;
    for (qsizetype i = 0; i < m_titles.size() && i < rects.size(); ++i)
        lines = std::max(lines, wrapped(m_titles[i], font, rects[i].width()).size());
    m_linesAt.insert(width, int(lines));
    return int(lines);
}

void TableHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_linesAt.clear();
    DecoratedBox::changeEvent(event);
}

int TableHeader::titleLines() const
{
    return linesAt(width());
}

int TableHeader::heightForWidth(int width) const
{
    return QFontMetrics(titleFont()).lineSpacing() * linesAt(width) + m_style.padding.top() +
           m_style.padding.bottom();
}

QSize TableHeader::sizeHint() const
{
    return QSize(200, heightForWidth(width() > 0 ? width() : 1000));
}

QSize TableHeader::minimumSizeHint() const
{
    return QSize(0, heightForWidth(width() > 0 ? width() : 1000));
}

void TableHeader::paintEvent(QPaintEvent *event)
{
    DecoratedBox::paintEvent(event);
    QPainter painter(this);
    const QFont font = titleFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(m_style.color);
    const QList<QRect> rects = titleRects(width());
    for (qsizetype i = 0; i < m_titles.size() && i < rects.size(); ++i) {
        const QStringList titleLines = wrapped(m_titles[i], font, rects[i].width());
        // A title of fewer lines stands in the middle of the bar.
        int y = (height() - int(titleLines.size()) * metrics.lineSpacing()) / 2;
        for (const QString &line : titleLines) {
            painter.drawText(QPoint(rects[i].left(), y + metrics.ascent()), line);
            y += metrics.lineSpacing();
        }
    }
}

// ---- rows ----

RecordView::RecordView(RowStyle style, QWidget *parent)
    : QListView(parent)
    , m_style(std::move(style))
{
    setObjectName(QStringLiteral("recordView"));
    m_delegate = new RowDelegate(this);
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBar(new RowScrollBar(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView#recordView { background: transparent; }"));
    followPlacement();
}

void RecordView::followPlacement()
{
    // Rows paint their backdrop themselves (paintBackdrop): the viewport is opaque, which lets a
    // scroll move its pixels. Cards leave it see-through and repaint under a scroll.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, placesRows());
    m_backdrop = QImage();
}

void RecordView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ParentChange)
        m_backdrop = QImage();
    QListView::changeEvent(event);
}

void RecordView::hideEvent(QHideEvent *event)
{
    // A hidden list paints nothing: its backdrop would only hold a viewport's worth of pixels
    // for every page visited. It is made again from the parents when the list shows.
    m_backdrop = QImage();
    QListView::hideEvent(event);
}

void RecordView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                             const QList<int> &roles)
{
    // A range of rows that changed repaints where they show, not the whole viewport (a page read
    // in changes the rows it fills, most often below the ones that show). The base view is kept
    // while an assistive tool listens: it tells the tool of the change.
    if (!placesRows() || QAccessible::isActive() || !topLeft.isValid() || !bottomRight.isValid() ||
        topLeft.parent() != rootIndex()) {
        QListView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const int top = topLeft.row() * m_style.height - verticalOffset();
    const int bottom = (bottomRight.row() + 1) * m_style.height - verticalOffset();
    const QRect rows = QRect(0, top, viewport()->width(), bottom - top).intersected(viewport()->rect());
    if (!rows.isEmpty())
        viewport()->update(rows);
}

void RecordView::followBackdrop()
{
    QWidget *port = viewport();
    const QPoint at = port->mapTo(window(), QPoint());
    if (m_backdrop.isNull() || m_backdropAt != at || m_backdrop.deviceIndependentSize() != QSizeF(port->size())) {
        m_backdropAt = at;
        // What shows through a see-through viewport.
        m_backdrop = pictureOfParents(port);
        m_backdropColor = plainBackdrop(m_backdrop);
    }
}

void RecordView::paintBackdrop(QPainter &painter, const QRegion &region)
{
    followBackdrop();
    fillBackdrop(painter, region, m_backdrop, m_backdropColor);
}

std::optional<QColor> RecordView::plainBackdrop(QImage &backdrop)
{
    // An opaque picture is kept without its alpha channel: the raster engine then copies it line by
    // line, where a picture that may be see-through is blended (and on many threads, for a picture
    // as tall as a list). A picture of one colour is filled with that colour, which reads nothing.
    const int width = backdrop.width();
    bool opaque = true;
    bool plain = width > 0 && backdrop.height() > 0;
    const QRgb first = plain ? reinterpret_cast<const QRgb *>(backdrop.constScanLine(0))[0] : 0;
    for (int y = 0; y < backdrop.height() && opaque; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(backdrop.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[x]) != 255) {
                opaque = false;
                break;
            }
            plain = plain && line[x] == first;
        }
    }
    if (!opaque)
        return std::nullopt;
    backdrop.reinterpretAsFormat(QImage::Format_RGB32);
    return plain ? std::optional<QColor>(QColor::fromRgb(first)) : std::nullopt;
}

RecordsModel *RecordView::records() const
{
    return qobject_cast<RecordsModel *>(model());
}

void RecordView::setRecordLayout(RecordLayout layout)
{
    m_layout = std::move(layout);
    viewport()->update();
}

void RecordView::setRecordSize(std::optional<QSize> size)
{
    m_recordSize = size;
    followPlacement();
    scheduleDelayedItemsLayout();
}

bool RecordView::placesRows() const
{
    return viewMode() == ListMode && !m_recordSize;
}

int RecordView::rowTotal() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

void RecordView::reset()
{
    QListView::reset();
    // Rows placed by their indexes need no layout: the scroll range of the rows a reset brings is
    // set now, not at the layout Qt delays until after the next paint, so that the bar they ask
    // for shows before they are first painted (not after, which paints them again beside it).
    if (placesRows())
        doItemsLayout();
}

void RecordView::doItemsLayout()
{
    // Rows need no layout: their places follow from their indexes. QListView's would walk every
    // row of the list, again at each page that arrives.
    if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent) != placesRows())
        followPlacement();
    if (placesRows())
        QAbstractItemView::doItemsLayout();
    else
        QListView::doItemsLayout();
}

QRect RecordView::visualRect(const QModelIndex &index) const
{
    if (!placesRows())
        return QListView::visualRect(index);
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0)
        return {};
    const int height = m_style.height;
    return QRect(0, index.row() * height - verticalOffset(), viewport()->width(), height);
}

QModelIndex RecordView::indexAt(const QPoint &point) const
{
    if (!placesRows())
        return QListView::indexAt(point);
    const int y = point.y() + verticalOffset();
    if (!model() || point.x() < 0 || point.x() >= viewport()->width() || y < 0 || m_style.height <= 0)
        return {};
    const int row = y / m_style.height;
    return row < rowTotal() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

void RecordView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!placesRows()) {
        QListView::scrollTo(index, hint);
        return;
    }
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    QScrollBar *bar = verticalScrollBar();
    const int view = viewport()->height();
    int value = bar->value();
    switch (hint) {
    case PositionAtTop:
        value += rect.top();
        break;
    case PositionAtBottom:
        value += rect.bottom() + 1 - view;
        break;
    case PositionAtCenter:
        value += rect.center().y() - view / 2;
        break;
    case EnsureVisible:
        if (rect.top() < 0)
            value += rect.top();
        else if (rect.bottom() >= view)
            value += std::min(rect.top(), rect.bottom() + 1 - view);
        break;
    }
    bar->setValue(value);
}

void RecordView::updateGeometries()
{
    if (!placesRows()) {
        QListView::updateGeometries();
        return;
    }
    const int view = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    bar->setSingleStep(std::max(1, m_style.height));
    bar->setPageStep(view);
    bar->setRange(0, std::max(0, rowTotal() * m_style.height - view));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void RecordView::scrollContentsBy(int dx, int dy)
{
    if (!placesRows()) {
        QListView::scrollContentsBy(dx, dy);
        return;
    }
    viewport()->scroll(0, dy);
}

int RecordView::horizontalOffset() const
{
    return placesRows() ? 0 : QListView::horizontalOffset();
}

int RecordView::verticalOffset() const
{
    return placesRows() ? verticalScrollBar()->value() : QListView::verticalOffset();
}

QModelIndex RecordView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (!placesRows())
        return QListView::moveCursor(cursorAction, modifiers);
    const int rows = rowTotal();
    if (rows == 0)
        return {};
    const int perPage = std::max(1, viewport()->height() / std::max(1, m_style.height));
    const int at = currentIndex().isValid() ? currentIndex().row() : -1;
    int row = at;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        row = at - 1;
        break;
    case MoveDown:
    case MoveNext:
        row = at + 1;
        break;
    case MovePageUp:
        row = at - perPage;
        break;
    case MovePageDown:
        row = at + perPage;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    default:
        break;
    }
    return model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
}

void RecordView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!placesRows()) {
        QListView::setSelection(rect, command);
        return;
    }
    const QRect within = rect.normalized();
    const QModelIndex top = indexAt(QPoint(0, std::max(0, within.top())));
    const QModelIndex bottom = indexAt(QPoint(0, within.bottom()));
    if (!top.isValid() || !selectionModel())
        return;
    selectionModel()->select(
        QItemSelection(top, bottom.isValid() ? bottom : model()->index(rowTotal() - 1, 0, rootIndex())),
        command);
}

QRegion RecordView::visualRegionForSelection(const QItemSelection &selection) const
{
    if (!placesRows())
        return QListView::visualRegionForSelection(selection);
    QRegion region;
    for (const QItemSelectionRange &range : selection)
        if (range.isValid() && range.parent() == rootIndex())
            region += visualRect(range.topLeft())
                          .united(visualRect(model()->index(range.bottom(), 0, rootIndex())));
    return region.intersected(viewport()->rect());
}

void RecordView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    if (!placesRows()) {
        QListView::rowsInserted(parent, start, end);
        return;
    }
    // The rows after them move down: the scroll range grows, and what shows from the row before
    // them (whose separator follows whether a row comes after it) down is painted again. A page
    // appended below the rows that show repaints nothing.
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    if (parent == rootIndex()) {
        const int top = std::max(0, start - 1) * m_style.height - verticalOffset();
        viewport()->update(QRect(0, top, viewport()->width(), viewport()->height()).intersected(viewport()->rect()));
    }
}

void RecordView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    if (!placesRows()) {
        QListView::rowsAboutToBeRemoved(parent, start, end);
        return;
    }
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // The range shrinks once they are gone.
    scheduleDelayedItemsLayout();
}

void RecordView::paintEvent(QPaintEvent *event)
{
    if (!placesRows()) {
        QListView::paintEvent(event);
        return;
    }
    const int rows = rowTotal();
    const int height = m_style.height;
    QPainter painter(viewport());
    m_rowsApart = 0;
    if (rows == 0 || height <= 0) {
        paintBackdrop(painter, event->region());
        return;
    }
    const QRect area = event->rect();
    const int offset = verticalOffset();
    const int first = std::max(0, (area.top() + offset) / height);
    const int last = std::min(rows - 1, (area.bottom() + offset) / height);
    if (paintRowsApart(painter, event->region(), first, last))
        return;
    paintBackdrop(painter, event->region());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = QRect(0, row * height - offset, viewport()->width(), height);
        option.state = QStyle::State_Enabled;
        if (m_hover && option.rect.contains(*m_hover))
            option.state |= QStyle::State_MouseOver;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

bool RecordView::paintRowsApart(QPainter &painter, const QRegion &region, int first, int last)
{
    // A row or two are painted in place sooner than handed out. Only rows of the model's cells
    // (no layout of the view's own, the view's delegate) are rendered apart, and only by the
    // raster engine onto an image at whole device pixels, where a row painted into its own image
    // over that image's pixels gives the very pixels that painting it in place gives.
    const int count = last - first + 1;
    const RecordsModel *cellsModel = records();
    if (count < 3 || m_layout || !cellsModel)
        return false;
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!engine || engine->type() != QPaintEngine::Raster || !device || device->devType() != QInternal::Image)
        return false;
    auto *target = static_cast<QImage *>(device);
    const qreal ratio = viewport()->devicePixelRatioF();
    const QTransform transform = painter.deviceTransform();
    if (target->depth() % 8 != 0 || ratio != std::floor(ratio) || transform.type() > QTransform::TxScale ||
        transform.m11() != ratio || transform.m22() != ratio || transform.dx() != std::floor(transform.dx()) ||
        transform.dy() != std::floor(transform.dy()) || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // Where this paint may change pixels, in the viewport's coordinates: the region asked, within
    // the painter's system clip and the image.
    const QPoint shift(int(transform.dx()), int(transform.dy()));
    const int scale = int(ratio);
    QRegion allowed = region & viewport()->rect();
    const QRect targetRect = QRect(QPoint(), target->size());
    QRegion within;
    for (QRect rect : engine->systemClip().isEmpty() ? QRegion(targetRect) : engine->systemClip() & targetRect) {
        rect.translate(-shift);
        if (rect.left() % scale || rect.top() % scale || rect.width() % scale || rect.height() % scale)
            return false;
        within += QRect(rect.topLeft() / scale, rect.size() / scale);
    }
    allowed &= within;
    RowRenderers *renderers = allowed.isEmpty() ? nullptr : RowRenderers::shared();
    if (!renderers)
        return false;
    for (int row = first; row <= last; ++row)
        if (itemDelegateForIndex(model()->index(row, 0, rootIndex())) != m_delegate)
            return false;

    // Each row is rendered over the part of the target it covers, onto its strip of the backdrop:
    // rows are apart, so no two share a pixel, and a row's pixels owe nothing to what was there.
    followBackdrop();
    // What a row's painting reads, its own: a render thread may still paint a row after this paint
    // has ended, when this thread has painted the row meanwhile (its image then goes unused).
    struct Rows
    {
        // The rows' records, whose cells the thread that paints a row makes; or, for a model whose
        // cells are made on the GUI thread alone, the cells read here.
        std::unique_ptr<const RecordsModel::HeldRows> held;
        std::vector<RowCells> cells;
        RowStyle style;
        QFont font;
        std::optional<QPoint> hover;
        QImage backdrop;
        std::optional<QColor> backdropColor;
        QRegion allowed;
        QRect bounds;
        QPainter::RenderHints hints;
        QImage::Format format;
        qreal ratio;
        int scale, width, offset, first, total;
    };
    std::unique_ptr<const RecordsModel::HeldRows> held = cellsModel->holdRows(first, count);
    const size_t readHere = held ? 0 : size_t(count);
    auto rows = std::make_shared<Rows>(Rows{
        .held = std::move(held),
        .cells = std::vector<RowCells>(readHere),
        .style = m_style,
        .font = font(),
        .hover = m_hover,
        .backdrop = m_backdrop,
        .backdropColor = m_backdropColor,
        .allowed = allowed,
        .bounds = allowed.boundingRect(),
        .hints = painter.renderHints(),
        .format = target->format(),
        .ratio = ratio,
        .scale = scale,
        .width = viewport()->width(),
        .offset = verticalOffset(),
        .first = first,
        .total = rowTotal(),
    });
    const auto rowRect = [](const Rows &d, int i) {
        return QRect(0, (d.first + i) * d.style.height - d.offset, d.width, d.style.height);
    };
    // Paints row i into `image`, which covers the row's part of the target at the target's scale.
    const auto paintRow = [rowRect](const Rows &d, int i, QImage &image) {
        const QRect rect = rowRect(d, i);
        const QRegion clip = d.allowed & rect;
        const QRect part = rect & d.bounds;
        image.setDevicePixelRatio(d.ratio);
        QPainter rowPainter(&image);
        rowPainter.setRenderHints(rowPainter.renderHints(), false);
        rowPainter.setRenderHints(d.hints);
        rowPainter.translate(-part.topLeft());
        rowPainter.setClipRegion(clip);
        fillBackdrop(rowPainter, clip, d.backdrop, d.backdropColor);
        const RowCells cells = d.held ? d.held->cells(i) : d.cells[size_t(i)];
        layoutRow(&rowPainter, rect, cells, d.style, d.font, d.hover, d.backdropColor);
        if (d.style.separators && d.first + i + 1 < d.total)
            paintSeparator(rowPainter, rect, d.style);
    };
    // The memory the painter's engine paints into (taken when it began): writing through bits()
    // could detach the image from it.
    uchar *bits = const_cast<uchar *>(target->constBits());
    const qsizetype bytesPerLine = target->bytesPerLine();
    const int bytesPerPixel = target->depth() / 8;
    const auto at = [&](const QPoint &point) {
        const QPoint pixel = point * scale + shift;
        return bits + qsizetype(pixel.y()) * bytesPerLine + qsizetype(pixel.x()) * bytesPerPixel;
    };
    // What this thread reads of the rows, while run() lasts.
    Rows &d = *rows;
    // Cells that only the GUI thread may make are read here first; the render threads paint them.
    const auto readCells = [&](int i) {
        if (!d.held)
            d.cells[size_t(i)] = cellsModel->cells(first + i);
    };
    const auto inPlace = [&](int i) {
        const QRect part = rowRect(d, i) & d.bounds;
        if (part.isEmpty())
            return;
        QImage image(at(part.topLeft()), part.width() * scale, part.height() * scale, bytesPerLine, d.format);
        paintRow(d, i, image);
    };
    // The render threads' painting owns the batch's rows: it is let go on a render thread, and
    // with it what the rows were painted from.
    auto apart = [rows = std::move(rows), paintRow, rowRect](int i, QImage &image) {
        const QRect part = rowRect(*rows, i) & rows->bounds;
        if (part.isEmpty())
            return;
        const QSize size = part.size() * rows->scale;
        if (image.size() != size || image.format() != rows->format)
            image = QImage(size, rows->format);
        paintRow(*rows, i, image);
    };
    // A row's image holds its pixels within the parts of the row this paint may change; the render
    // thread that painted it copies them in place, while this thread waits for it in run().
    const auto place = [&](int i, const QImage &image) {
        const QRect rect = rowRect(d, i);
        const QPoint corner = (rect & d.bounds).topLeft();
        for (const QRect &piece : d.allowed & rect) {
            const qsizetype bytes = qsizetype(piece.width()) * scale * bytesPerPixel;
            const QPoint from = (piece.topLeft() - corner) * scale;
            uchar *to = at(piece.topLeft());
            for (int y = 0; y < piece.height() * scale; ++y)
                std::memcpy(to + qsizetype(y) * bytesPerLine,
                            image.constScanLine(from.y() + y) + qsizetype(from.x()) * bytesPerPixel, size_t(bytes));
        }
    };
    m_rowsApart = renderers->run(count, readCells, inPlace, std::move(apart), place);
    // What lies under no row (the list ends above the viewport's bottom).
    const int height = m_style.height;
    paintBackdrop(painter, region - QRect(0, first * height - verticalOffset(), viewport()->width(), count * height));
    return true;
}

RowGeometry RecordView::layoutRecord(QPainter *painter, const QRect &rect, int row) const
{
    if (m_layout)
        return m_layout(painter, rect, row, m_hover);
    const RecordsModel *model = records();
    if (!model)
        return RowGeometry();
    // Rows painted on the viewport stand on its backdrop, which paintEvent has just drawn there.
    const bool onBackdrop = painter && painter->device() == viewport() && placesRows() && holdsBackdrop();
    return layoutRow(painter, rect, model->cells(row), m_style, font(), m_hover,
                     onBackdrop ? m_backdropColor : std::nullopt);
}

RowGeometry RecordView::rowGeometry(int row) const
{
    const RecordsModel *model = records();
    if (!model || row < 0 || row >= model->rowCount())
        return {};
    return layoutRecord(nullptr, visualRect(model->index(row)), row);
}

QRect RecordView::actionRect(int row, const QString &action) const
{
    for (const RowTarget &target : rowGeometry(row).actions)
        if (target.action == action)
            return target.rect;
    return {};
}

std::optional<RowTarget> RecordView::actionAt(const QPoint &point, int *row) const
{
    const QModelIndex index = indexAt(point);
    if (row)
        *row = index.isValid() ? index.row() : -1;
    if (!index.isValid())
        return std::nullopt;
    for (const RowTarget &target : rowGeometry(index.row()).actions)
        if (target.rect.contains(point))
            return target;
    return std::nullopt;
}

void RecordView::mouseMoveEvent(QMouseEvent *event)
{
    const std::optional<QPoint> was = m_hover;
    m_hover = event->position().toPoint();
    viewport()->setCursor(actionAt(*m_hover) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (placesRows()) {
        // Only the row the pointer left and the one it is over change their look.
        const auto rowUnder = [this](QPoint at) {
            const int top = (at.y() + verticalOffset()) / std::max(1, m_style.height) * m_style.height -
                            verticalOffset();
            return QRect(0, top, viewport()->width(), m_style.height);
        };
        QRegion changed(rowUnder(*m_hover));
        if (was)
            changed += rowUnder(*was);
        viewport()->update(changed.intersected(viewport()->rect()));
    } else {
        viewport()->update();
    }
    QListView::mouseMoveEvent(event);
}

void RecordView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedRow = event->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
    QListView::mousePressEvent(event);
}

void RecordView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    const int pressed = std::exchange(m_pressedRow, -1);
    if (event->button() != Qt::LeftButton)
        return;
    int row = -1;
    const std::optional<RowTarget> target = actionAt(event->position().toPoint(), &row);
    if (row < 0 || row != pressed)
        return;
    if (target)
        Q_EMIT actionClicked(row, target->action);
    else
        Q_EMIT rowClicked(row);
}

void RecordView::leaveEvent(QEvent *event)
{
    m_hover.reset();
    viewport()->unsetCursor();
    viewport()->update();
    QListView::leaveEvent(event);
}

bool RecordView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        QString tip;
        if (index.isValid()) {
            const RowGeometry geometry = rowGeometry(index.row());
            for (const RowTarget &target : geometry.actions)
                if (target.rect.contains(help->pos()) && !target.toolTip.isEmpty())
                    tip = target.toolTip;
            for (const RowTarget &area : geometry.tips)
                if (tip.isEmpty() && area.rect.contains(help->pos()))
                    tip = area.toolTip;
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QListView::viewportEvent(event);
}

// ---- the table ----

RecordTable::RecordTable(RecordsModel *model, RowStyle rows, QStringList titles, HeaderStyle header,
                         QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("recordTable"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (!titles.isEmpty()) {
        // A title is never cut: its longest word widens its column when needed.
        QFont titleFont = font();
        titleFont.setPixelSize(header.textSize);
        titleFont.setWeight(header.weight);
        for (qsizetype i = 0; i < rows.columns.size() && i < titles.size(); ++i)
            rows.columns[i].minimumWidth =
                std::max(rows.columns[i].minimumWidth, longestWordWidth(titleFont, {titles[i]}));
        // The header's sides line up with the rows' cells.
        header.padding.setLeft(rows.padding.left());
        header.padding.setRight(rows.padding.right());
        m_header = new TableHeader(titles, rows.columns, rows.spacing, std::move(header), this);
        column->addWidget(m_header);
    }
    m_stack = new QStackedWidget(this);
    m_loading = customLoading(m_stack);
    m_stack->addWidget(m_loading);
    m_error = new QLabel(m_stack);
    m_error->setObjectName(QStringLiteral("tableError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_error);
    m_empty = new QLabel(m_stack);
    m_empty->setObjectName(QStringLiteral("tableEmpty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_empty);
    m_view = new RecordView(std::move(rows), m_stack);
    m_view->setModel(model);
    m_stack->addWidget(m_view);
    column->addWidget(m_stack, 1);

    connect(m_view, &RecordView::rowClicked, this, &RecordTable::rowClicked);
    connect(m_view, &RecordView::actionClicked, this, &RecordTable::actionClicked);
    connect(model, &RecordsModel::stateChanged, this, [this] { follow(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { follow(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { follow(); });
    m_view->verticalScrollBar()->installEventFilter(this);
    follow();
}

HeaderStyle RecordTable::greyHeader()
{
    return HeaderStyle{.texture = assetImage(u"header_texture_grey.png"),
                       .color = UIData::colors().black,
                       .textSize = UIData::sizes().small,
                       .weight = QFont::DemiBold,
                       .padding = QMargins(10, 12, 10, 12)};
}

HeaderStyle RecordTable::blueHeader()
{
    return HeaderStyle{.texture = assetImage(u"header_texture_primary.png"),
                       .color = UIData::colors().primary,
                       .textSize = 14,
                       .weight = QFont::Medium,
                       .padding = QMargins(10, 10, 10, 10)};
}

void RecordTable::setEmptyText(const QString &text)
{
    m_emptyText = text;
    follow();
}

void RecordTable::follow()
{
    switch (m_model->state()) {
    case RecordsModel::State::loading:
        m_stack->setCurrentWidget(m_loading);
        break;
    case RecordsModel::State::error:
        m_error->setText(m_model->errorText());
        m_stack->setCurrentWidget(m_error);
        break;
    case RecordsModel::State::rows:
        if (m_model->rowCount() == 0 && !m_emptyText.isEmpty()) {
            m_empty->setText(m_emptyText);
            m_stack->setCurrentWidget(m_empty);
        } else {
            m_stack->setCurrentWidget(m_view);
        }
        break;
    }
}

bool RecordTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        alignHeader();
    return QWidget::eventFilter(watched, event);
}

void RecordTable::alignHeader()
{
    if (m_header)
        m_header->setTrailingSpace(
            m_view->verticalScrollBar()->isVisible() ? m_view->verticalScrollBar()->width() : 0);
}

bool RecordTable::isLoading() const
{
    return m_stack->currentWidget() == m_loading;
}

QString RecordTable::errorText() const
{
    return m_stack->currentWidget() == m_error ? m_error->text() : QString();
}

QString RecordTable::messageText() const
{
    return m_stack->currentWidget() == m_empty ? m_empty->text() : QString();
}

} // namespace quelmo
