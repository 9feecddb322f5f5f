#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace quelmo {

// A thin rule: `thickness` px across, as long as its place allows; black at 10 % opacity unless
// told otherwise.
//     column->addWidget(new CustomLine);                       // horizontal, 1 px
//     row->addWidget(new CustomLine({}, 1, /*isVertical*/ true));
class CustomLine final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomLine)

public:
    explicit CustomLine(std::optional<QColor> color = {}, qreal thickness = 1, bool isVertical = false,
                        QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    qreal thickness() const { return m_thickness; }
    bool isVertical() const { return m_vertical; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    qreal m_thickness;
    bool m_vertical;
};

} // namespace quelmo
