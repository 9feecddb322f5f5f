/*
 * A QComboBox that paints its own closed state: a rounded fill, an optional 1px border, and the
 * current choice or placeholder elided before a chevron. The popup list is left to QComboBox. The
 * box text uses its own font, m_textFont, and sizeHint(), minimumSizeHint() and the elision all
 * measure with that font, so sizes match what paintEvent() draws. Each setter stores its value and
 * asks for a repaint.
 */
#include "ui/pages/house_keeper/filled_combo_box.h"

#include "base/ui_data.h"
#include "platform/widgets/svg_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace quelmo {

namespace {

constexpr int sidePadding = 10;
constexpr int chevronSize = 14;
constexpr int radius = 5;

QString chevronPath()
{
    return QStringLiteral(":/assets/images/icons/chevron_down.svg");
}

} // namespace

FilledComboBox::FilledComboBox(const QColor &fill, int height, QWidget *parent)
    : QComboBox(parent)
    , m_fill(fill)
{
    // The height is fixed by the caller. Both size hints return this same height.
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setTextPixelSize(12);
}

void FilledComboBox::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

void FilledComboBox::setTextColor(const QColor &color)
{
    m_text = color;
    update();
}

void FilledComboBox::setBorderColor(const QColor &color)
{
    m_border = color;
    update();
}

void FilledComboBox::setTextPixelSize(int size)
{
    // The box's own text only: the list keeps the theme's font. (Setting the widget's font would
    // also make QComboBox measure its list again, a large part of building a room card.)
    m_textFont = font();
    m_textFont.setPixelSize(size);
    m_textFont.setWeight(QFont::Medium);
    // Both size hints depend on m_textFont, so the layout must ask for them again.
    updateGeometry();
    update();
}

QRect FilledComboBox::textRect() const
{
    // 10px on the left; on the right 10px plus the 14px chevron and a 4px gap.
    return rect().adjusted(sidePadding, 0, -(sidePadding + chevronSize + 4), 0);
}

QString FilledComboBox::displayedText() const
{
    // With no selection the text is empty, and paintEvent() shows the placeholder instead when
    // there is one.
    if (currentIndex() < 0)
        return {};
    return QFontMetrics(m_textFont).elidedText(currentText(), Qt::ElideRight, textRect().width());
}

// The widest item plus the insets: a 60px item gives 60 + 20 + 14 + 4 = 98px.
QSize FilledComboBox::sizeHint() const
{
    const QFontMetrics metrics(m_textFont);
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    return {widest + 2 * sidePadding + chevronSize + 4, height()};
}

QSize FilledComboBox::minimumSizeHint() const
{
    // Room for "Mm…", so even a narrow box shows a few letters and the ellipsis.
    return {QFontMetrics(m_textFont).horizontalAdvance(QStringLiteral("Mm…")) + 2 * sidePadding +
                chevronSize + 4,
            height()};
}

void FilledComboBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, m_fill);
    // m_border starts as an invalid QColor, so there is no border until setBorderColor() sets a
    // valid colour.
    if (m_border.isValid())
        painter.strokePath(shape, QPen(m_border, 1));
    painter.setFont(m_textFont);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        painter.setPen(UIData::colors().grey);
        const QString hint =
            QFontMetrics(m_textFont).elidedText(placeholderText(), Qt::ElideRight, textRect().width());
        painter.drawText(textRect(), Qt::AlignVCenter | Qt::AlignLeft, hint);
    } else {
        painter.setPen(isEnabled() ? m_text : UIData::colors().grey);
        const QString shown = displayedText();
        painter.drawText(textRect(), Qt::AlignVCenter | Qt::AlignLeft, shown);
        // A cut choice reads whole in the tooltip.
        const QString whole = shown != currentText() ? currentText() : QString();
        // Checking first means the tooltip is set only when it changes, not on every paint.
        if (toolTip() != whole)
            setToolTip(whole);
    }
    const QPixmap chevron =
        widgets::renderSvg(chevronPath(), QSize(chevronSize, chevronSize), m_text, devicePixelRatioF());
    // The chevron ends sidePadding in from the right edge and is centred vertically.
    const QRect chevronBox(width() - sidePadding - chevronSize, (height() - chevronSize) / 2, chevronSize,
                           chevronSize);
    painter.drawPixmap(chevronBox, chevron);
}

} // namespace quelmo
