#pragma once

#include <QLayout>
#include <QList>

namespace quelmo::widgets {

// Lays its items out left to right at their size hints and starts a new line when the next one
// would pass the right edge; each line is as tall as its tallest item, items sit at its top.
// Hidden widgets take no room. An item wider than the whole width gets a line of its own and
// is narrowed to the width (down to its minimum).
//
//     auto *chips = new FlowLayout(panel, 8, 6); // 8 px between items, 6 px between lines
//     for (const QString &label : labels)
//         chips->addWidget(new QLabel(label));
class FlowLayout final : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlowLayout)

public:
    // A negative spacing takes the layout's spacing() (the style's default).
    explicit FlowLayout(QWidget *parent = nullptr, int horizontalSpacing = -1, int verticalSpacing = -1);
    ~FlowLayout() override;

    int horizontalSpacing() const;
    void setHorizontalSpacing(int spacing);
    int verticalSpacing() const;
    void setVerticalSpacing(int spacing);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in `rect` (only measures unless `apply`); returns the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
};

} // namespace quelmo::widgets
