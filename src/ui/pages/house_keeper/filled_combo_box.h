#pragma once

#include <QColor>
#include <QComboBox>

namespace quelmo {

// A dropdown drawn as a filled rounded box: the chosen entry's text (cut with an ellipsis, then
// whole in the tooltip) and a chevron, white unless told otherwise, on the fill colour, with an optional
// border; while no entry is chosen, the placeholder text in grey (or nothing). The list that opens is the
// theme's. Its height is fixed; its width follows the layout (a minimum of the chevron and a few letters).
//     auto *state = new FilledComboBox(UIData::colors().primary);
//     state->addItem(loc.pick(u"Tout", u"All"));
//     state->setCurrentIndex(-1);                    // no selection shown at first
class FilledComboBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilledComboBox)

public:
    explicit FilledComboBox(const QColor &fill, int height = 35, QWidget *parent = nullptr);

    QColor fill() const { return m_fill; }
    void setFill(const QColor &fill);
    // A light box: dark text and chevron, and a border (none when invalid).
    void setTextColor(const QColor &color);
    QColor borderColor() const { return m_border; }
    void setBorderColor(const QColor &color);
    void setTextPixelSize(int size);
    // The text the box shows: the chosen entry's, elided to the room left by the chevron.
    QString displayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;

    QColor m_fill;
    QFont m_textFont;
    QColor m_text = Qt::white;
    QColor m_border;
};

} // namespace quelmo
