#pragma once

#include <QColor>
#include <QPushButton>

namespace quelmo {

namespace widgets {
class Spinner;
}

// The push button of every action that saves or signs in. While busy it shows the small spinner
// (customBtnLoading) in place of its label, keeps its size and colours, and ignores presses: the
// pointer, the keyboard (Space, Enter), shortcuts and a dialog's default-button Enter all do
// nothing. Only a direct call of click() from code still goes through. Its label is cut with an
// ellipsis when the button is narrower than the text.
//
//     auto *save = new BusyButton(tr2(u"Enregistrer", u"Save"));
//     connect(save, &QPushButton::clicked, this, [this] { fireAndForget(save()); });
//     // where the saving flag is watched:
//     save->setBusy(isSaving);
class BusyButton : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusyButton)

public:
    explicit BusyButton(const QString &text = {}, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    // White by default, for the blue buttons; give the text colour to a light button.
    QColor spinnerColor() const { return m_spinnerColor; }
    void setSpinnerColor(const QColor &color);
    // The spinner while busy, else null.
    widgets::Spinner *spinner() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSpinner();

    bool m_busy = false;
    bool m_wasDefault = false;
    bool m_wasAutoDefault = false;
    QColor m_spinnerColor = Qt::white;
    widgets::Spinner *m_spinner = nullptr;
};

// A flat button of coloured text on no fill (the actions of a dialog, "Forgot password?").
//     auto *cancel = textButton(loc.pick(u"Annuler", u"Cancel"), UIData::colors().danger);
BusyButton *textButton(const QString &text, const QColor &color, QWidget *parent = nullptr);

} // namespace quelmo
