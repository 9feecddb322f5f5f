#pragma once

#include "data/models/client_model.h"
#include "data/models/extra_model.h"
#include "data/models/payment_model.h"
#include "data/models/reservation_model.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QPlainTextEdit;
class QStackedWidget;
class QPushButton;
class QVBoxLayout;

namespace quelmo {

class AppLocalizations;
class ClientSearchField;
class CustomInput;
class CustomNavigation;
class CustomStepper;
class DatePickerDialog;
class ChoiceField;
class SpaceGrid;

// The screen that creates a reservation ("/reservation_form"): four steps (customer, stay, room,
// pricing) that build the reservation held by newReservationProvider, each checked when Next is
// pressed, then the confirmation, which completes the statuses, the new client and the first
// payment and stores everything through ReservationNotifier::insertReservation, and the success
// page. The Next button is busy while the save runs and ignores presses then, and a confirmation
// never starts twice. Leaving the form without a stored reservation clears newReservationProvider,
// since the fields it was built from go with the form.
class ReservationForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReservationForm)

public:
    explicit ReservationForm(QWidget *parent = nullptr);
    ~ReservationForm() override;

    // The Next and Previous actions of the navigation bar.
    void next();
    void previous();
    // Pops the route: back to the screen that opened the form.
    void close();

    // The step page shown (0 to 3).
    int currentPage() const;
    bool isSaved() const { return m_saved; }
    const std::optional<ReservationModel> &savedReservation() const { return m_savedReservation; }
    // The date picker last opened and still open, else null.
    DatePickerDialog *datePicker() const;

    // The fields (tests drive them as a clerk does).
    ClientSearchField *clientSearch() const { return m_search; }
    CustomInput *nameInput() const { return m_name; }
    CustomInput *emailInput() const { return m_email; }
    CustomInput *phoneInput() const { return m_phone; }
    CustomInput *idNumberInput() const { return m_idNumber; }
    ChoiceField *clientTypeField() const { return m_clientTypeField; }
    CustomInput *checkInInput() const { return m_checkInInput; }
    CustomInput *checkOutInput() const { return m_checkOutInput; }
    QPushButton *checkInButton() const { return m_checkInButton; }
    QPushButton *checkOutButton() const { return m_checkOutButton; }
    QPlainTextEdit *preferencesInput() const { return m_preferences; }
    SpaceGrid *spaceGrid() const { return m_grid; }
    CustomInput *amountInput() const { return m_amount; }
    CustomInput *discountInput() const { return m_discount; }
    QPushButton *applyButton() const { return m_apply; }
    ChoiceField *paymentMethodField() const { return m_paymentMethodField; }
    QWidget *extrasChips() const { return m_extras; }
    CustomStepper *stepper() const { return m_stepper; }
    CustomNavigation *navigation() const { return m_navigation; }

private:
    QWidget *buildFrame();
    // The column of a step page, holding its heading and the gap under it.
    QVBoxLayout *stepColumn(QWidget *page, const QString &title, const QString &subtitle);
    QWidget *buildCustomerStep(const AppLocalizations &loc);
    QWidget *buildStayStep(const AppLocalizations &loc);
    QWidget *buildSpaceStep(const AppLocalizations &loc);
    QWidget *buildPricingStep(const AppLocalizations &loc);
    QWidget *buildTotals(const AppLocalizations &loc, QWidget *parent);
    void rebuildExtras(const AppLocalizations &loc);
    void refreshTotals();
    QWidget *stepRow(QWidget *main, int summaryStep, int gap, QWidget *parent);

    void setClient(const ClientModel &client);
    void openDatePicker(bool checkIn);
    void toggleExtra(const ExtraModel &extra);
    void applyDiscount();
    void setDiscount(double discount);
    void goTo(int step);
    bool validateStep(int step);
    ClientModel clientFromFields() const;
    void confirm();
    QCoro::Task<void> saveReservation(ReservationModel reservation, std::optional<PaymentModel> payment);
    void showSuccess();

    // The form's own state: the fields and choices of the four steps.
    QDateTime m_openingDay;
    std::optional<ClientType> m_clientType;
    QDateTime m_checkIn;
    QDateTime m_checkOut;
    std::optional<QString> m_paymentMethodId;
    QList<ExtraModel> m_selectedExtras;
    bool m_saved = false;
    bool m_confirming = false; // a confirmation is being stored
    bool m_closing = false;
    std::optional<ReservationModel> m_savedReservation;

    QStackedWidget *m_panel = nullptr; // the frame, then the success page
    QWidget *m_frame = nullptr;
    QStackedWidget *m_pages = nullptr;
    CustomStepper *m_stepper = nullptr;
    CustomNavigation *m_navigation = nullptr;
    ClientSearchField *m_search = nullptr;
    CustomInput *m_name = nullptr;
    CustomInput *m_email = nullptr;
    CustomInput *m_phone = nullptr;
    CustomInput *m_idNumber = nullptr;
    ChoiceField *m_clientTypeField = nullptr;
    CustomInput *m_checkInInput = nullptr;
    CustomInput *m_checkOutInput = nullptr;
    QPushButton *m_checkInButton = nullptr;
    QPushButton *m_checkOutButton = nullptr;
    QPlainTextEdit *m_preferences = nullptr;
    SpaceGrid *m_grid = nullptr;
    CustomInput *m_amount = nullptr;
    CustomInput *m_discount = nullptr;
    QPushButton *m_apply = nullptr;
    ChoiceField *m_paymentMethodField = nullptr;
    QWidget *m_extras = nullptr;
    QVBoxLayout *m_extrasColumn = nullptr;
    QWidget *m_totals = nullptr;
    QVBoxLayout *m_totalsColumn = nullptr;
};

} // namespace quelmo
