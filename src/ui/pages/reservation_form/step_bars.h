#pragma once

#include "ui/common/decorated_box.h"

#include <QStringList>
#include <QWidget>

class QPushButton;

namespace quelmo {

class BusyButton;

// The step header of the reservation form: one circle per step joined by lines, each step's title
// under its circle. Done steps show a white tick on blue, the current one its number in white on
// blue, those to come their number in half-transparent blue on light blue.
class CustomStepper final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomStepper)

public:
    explicit CustomStepper(QStringList titles, QWidget *parent = nullptr);

    int activeStep() const { return m_active; }
    void setActiveStep(int step);
    const QStringList &titles() const { return m_titles; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_titles;
    int m_active = 0;
    int m_lineLength = 0; // 13 % of the window's width
};

// The navigation bar of the reservation form: Previous (shown after the first step) at the left,
// Next at the right, which reads "Confirm the reservation" on the last step and is busy while the
// reservation is being saved.
class CustomNavigation final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomNavigation)

public:
    explicit CustomNavigation(int lastStep, QWidget *parent = nullptr);

    void setStep(int step);
    void setBusy(bool busy);
    QPushButton *previousButton() const { return m_previous; }
    BusyButton *nextButton() const { return m_next; }

Q_SIGNALS:
    void next();
    void previous();

private:
    int m_lastStep;
    QPushButton *m_previous;
    BusyButton *m_next;
};

} // namespace quelmo
