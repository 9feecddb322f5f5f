#include "ui/common/field_message.h"

#include "ui/common/text_style.h"
#include "base/ui_data.h"

namespace quelmo {

FieldMessage::FieldMessage(QWidget *parent)
    : ElidedLabel(QString(), parent)
{
    setObjectName(QStringLiteral("inputError"));
    setTextStyle(this, {.color = UIData::colors().danger, .size = UIData::sizes().small});
    setContentsMargins(2, 4, 0, 0);
    // One line, whatever it holds: shown, hidden or empty, it takes the same height.
    setFixedHeight(fontMetrics().height() + 4);
    setKeepsSpace(true);
    hide();
}

void FieldMessage::setKeepsSpace(bool keeps)
{
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(keeps);
    setSizePolicy(policy);
}

} // namespace quelmo
