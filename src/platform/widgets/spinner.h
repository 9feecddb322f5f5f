#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace quelmo::widgets {

// An indeterminate circular spinner: an arc that grows, shrinks and turns, centred in the
// widget at its diameter. It animates only while shown.
//
//     auto *loading = new Spinner;                 // 36 px, stroke 3, primary blue
//     auto *inButton = new Spinner;                // the small one inside a busy button
//     inButton->setDiameter(15);
//     inButton->setStrokeWidth(2);
//     inButton->setColor(Qt::white);
class Spinner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Spinner)

public:
    explicit Spinner(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);
    // The circle's outer diameter, which is also the size hint (square).
    int diameter() const { return m_diameter; }
    void setDiameter(int diameter);

    bool isSpinning() const;

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color{0x25, 0x8B, 0xFA};
    qreal m_strokeWidth = 3;
    int m_diameter = 36;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace quelmo::widgets
