#pragma once

#include <QColor>
#include <QFrame>

namespace quelmo::widgets {

// A frame whose outline is a dashed (or dotted) rounded rectangle, with an optional fill. The
// outline lies `inset` pixels inside the widget's edge; the contents margins start just inside
// the outline, so children never cover it.
//
//     auto *box = new DottedFrame;
//     box->setColor(QColor(0xBC, 0xBE, 0xC0));
//     box->setDashPattern(4, 4);           // 4 px dashes, 4 px gaps
//     box->setInset(2);
//     box->setFillColor(Qt::white);
class DottedFrame : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DottedFrame)

public:
    explicit DottedFrame(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor fillColor() const { return m_fill; }
    // Transparent (no fill) by default.
    void setFillColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    // Lengths in pixels. A dash of 0 draws round dots, `gap` apart.
    void setDashPattern(qreal dash, qreal gap);
    qreal dashLength() const { return m_dash; }
    qreal gapLength() const { return m_gap; }
    int inset() const { return m_inset; }
    void setInset(int inset);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateMargins();

    QColor m_color{0xBC, 0xBE, 0xC0};
    QColor m_fill{Qt::transparent};
    qreal m_radius = 8;
    qreal m_lineWidth = 1;
    qreal m_dash = 4;
    qreal m_gap = 4;
    int m_inset = 0;
};

} // namespace quelmo::widgets
