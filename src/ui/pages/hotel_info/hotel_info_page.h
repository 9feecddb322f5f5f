#pragma once

#include "data/models/hotel_model.h"
#include "platform/state/async_value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace quelmo {

class CustomInput;
class StatusStack;
class UserAvatar;

// The text fields of the hotel-information page.
enum class HotelInfoField {
    name,
    type,
    description,
    address,
    city,
    email,
    phone,
    website,
    currency,
    timezone
};

// "/hotel_info": the current hotel's identity, contact details and regional settings, the choice
// of the connected property (another hotel of the group, which every hotel-scoped screen then
// follows) and the logo. The fields can be edited but are never saved: they are filled again from
// the hotel whenever it changes. The logo's edit button picks an image file and stores it as the
// hotel's logo at once; a refused file or a failed write shows an error toast.
class HotelInfoPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HotelInfoPage)

public:
    explicit HotelInfoPage(QWidget *parent = nullptr);

    QString fieldText(HotelInfoField field) const;
    void setFieldText(HotelInfoField field, const QString &text);
    QComboBox *propertyChoice() const { return m_property; }
    UserAvatar *logo() const { return m_logo; }
    QString hotelNameText() const;
    bool isLoading() const;
    // The message shown in place of the form, or a null text.
    QString errorText() const;

    // Picks a logo file and stores it (the edit button's action).
    void changeLogo();

private:
    QWidget *buildForm();
    QWidget *buildHeader();
    QWidget *buildLogoRow();
    QWidget *buildCard(const QString &title, const QList<QList<QWidget *>> &rows);
    CustomInput *addInput(HotelInfoField field, const QString &label);
    void showHotel(const state::AsyncValue<std::optional<HotelModel>> &hotel);
    void showHotels();
    void openPreview();

    StatusStack *m_stack = nullptr;
    QComboBox *m_property = nullptr;
    UserAvatar *m_logo = nullptr;
    QLabel *m_hotelName = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QList<std::pair<HotelInfoField, CustomInput *>> m_inputs;
    std::optional<HotelModel> m_hotel;
};

} // namespace quelmo
