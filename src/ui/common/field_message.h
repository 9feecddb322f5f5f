#pragma once

#include "ui/common/elided_label.h"

namespace quelmo {

// The message of a failed check under a field: one line in red at the small size, cut with an
// ellipsis (its whole text in the tooltip), hidden while there is none. Under a narrow field it
// may be given two lines or more (setLineCount): it then wraps between words, and only what the
// last line cannot hold is cut. While it is hidden its line
// stays in the layout, so a message that comes or goes never moves the fields and buttons around
// the field; a field that can never be refused gives its line back with setKeepsSpace(false).
//     m_error = new FieldMessage(this);
//     column->addWidget(m_error);
//     m_error->setText(message);  m_error->setVisible(!message.isEmpty());
class FieldMessage final : public ElidedLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FieldMessage)

public:
    explicit FieldMessage(QWidget *parent = nullptr);

    bool keepsSpace() const { return sizePolicy().retainSizeWhenHidden(); }
    void setKeepsSpace(bool keeps);

    // The lines it takes, shown or not (1 unless set).
    int lineCount() const { return m_lines; }
    void setLineCount(int lines);
    // Whether its text shows whole in its place.
    bool showsWhole() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_lines = 1;
};

} // namespace quelmo
