#include "ui/common/custom_input.h"

#include "ui/common/field_message.h"
#include "ui/common/text_style.h"
#include "state/theme.h"
#include "base/ui_data.h"
#include "platform/widgets/svg_icon.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace quelmo {

CustomInput::CustomInput(const QString &label, InputOptions options, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_edit(new QLineEdit(this))
    , m_error(new FieldMessage(this))
    , m_validator(std::move(options.validator))
    , m_eyeColor(options.eyeColor)
{
    // Vertically it may grow with its row (a neighbour showing a message is taller); its content
    // then stays at the top, so the labels and fields of a row stay in line.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_label->setTextFormat(Qt::PlainText);
    column->addWidget(m_label);
    column->addSpacing(options.labelSpacing);

    m_edit->setReadOnly(options.readOnly);
    m_edit->setPlaceholderText(options.placeholder);
    column->addWidget(m_edit);

    // A field that can be refused keeps the line of its message (FieldMessage).
    m_error->setKeepsSpace(m_validator != nullptr);
    m_error->setLineCount(options.messageLines);
    column->addWidget(m_error);
    column->addStretch(1);

    if (options.obscureText) {
        m_eye = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        m_eye->setObjectName(QStringLiteral("eyeAction"));
        connect(m_eye, &QAction::triggered, this, [this] { setObscured(!m_obscured); });
        setObscured(true);
    }

    if (!options.suffix.isEmpty()) {
        m_suffix = new QLabel(options.suffix, m_edit);
        m_suffix->setObjectName(QStringLiteral("inputSuffix"));
        m_suffix->setTextFormat(Qt::PlainText);
        m_suffix->setAttribute(Qt::WA_TransparentForMouseEvents);
        setTextStyle(m_suffix, {.color = UIData::colors().grey});
        m_edit->installEventFilter(this);
    }

    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_checked)
            validate();
        Q_EMIT textChanged(text);
    });
}

QString CustomInput::text() const
{
    return m_edit->text();
}

void CustomInput::setText(const QString &text)
{
    // Without this, a field that once failed its check would check the new text at once: an
    // Amount emptied after a payment was stored would read "This field is required".
    m_checked = false;
    m_checkMessage.reset();
    m_edit->setText(text);
    showError();
}

void CustomInput::setValidator(InputValidator validator)
{
    m_validator = std::move(validator);
    m_error->setKeepsSpace(m_validator != nullptr);
}

bool CustomInput::validate()
{
    m_checkMessage = m_validator ? m_validator(m_edit->text()) : std::nullopt;
    if (m_checkMessage) {
        m_checked = true;
        m_outsideMessage.reset();
    }
    showError();
    return !m_checkMessage;
}

bool CustomInput::validateAll(const QList<CustomInput *> &inputs)
{
    bool accepted = true;
    for (CustomInput *input : inputs)
        accepted = input->validate() && accepted;
    return accepted;
}

std::optional<QString> CustomInput::errorText() const
{
    return m_checkMessage ? m_checkMessage : m_outsideMessage;
}

void CustomInput::setErrorText(const std::optional<QString> &message)
{
    m_outsideMessage = message;
    showError();
}

void CustomInput::showError()
{
    const std::optional<QString> message = errorText();
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    if (m_edit->property(CustomTheme::errorProperty).toBool() != message.has_value()) {
        // Qt restyles a widget on a property change only when it is polished again.
        m_edit->setProperty(CustomTheme::errorProperty, message.has_value());
        m_edit->style()->unpolish(m_edit);
        m_edit->style()->polish(m_edit);
        m_edit->update();
    }
}

bool CustomInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::Resize || event->type() == QEvent::Polish))
        placeSuffix();
    return QWidget::eventFilter(watched, event);
}

// The unit stands inside the field's right padding, and the text stops short of it.
void CustomInput::placeSuffix()
{
    if (!m_suffix)
        return;
    constexpr int inset = 10; // the field's own padding
    const QSize size = m_suffix->sizeHint();
    m_suffix->setGeometry(m_edit->width() - inset - size.width(), (m_edit->height() - size.height()) / 2,
                          size.width(), size.height());
    m_edit->setTextMargins(0, 0, size.width() + 4, 0);
}

void CustomInput::setObscured(bool obscured)
{
    m_obscured = obscured;
    m_edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    if (m_eye) {
        // A crossed eye while the text is hidden, an open one while it shows.
        const QString icon = obscured ? QStringLiteral(":/assets/images/icons/eye_off.svg")
                                      : QStringLiteral(":/assets/images/icons/eye.svg");
        m_eye->setIcon(widgets::svgIcon(icon, m_eyeColor));
    }
}

CustomInput *customInput(const QString &label, InputOptions options, QWidget *parent)
{
    return new CustomInput(label, std::move(options), parent);
}

} // namespace quelmo
