/*
 * Shows and edits the current hotel's information inside a StatusStack that covers loading and
 * failure. The constructor builds the form once, then watches hotelProvider, whose value fills the
 * fields through showHotel, and hotelsProvider, whose list fills the property combo through
 * showHotels; each is also applied at once. Inputs are registered with their field in m_inputs so
 * fieldText and setFieldText can find them, while the description lives in its own text area.
 * Choosing another property writes hotelIdProvider, and changing the logo copies the shown hotel
 * with the new bytes and stores it in the background through storeLogo.
 */
#include "ui/pages/hotel_info/hotel_info_page.h"

#include "data/models/enums.h"
#include "ui/common/custom_container.h"
#include "ui/common/custom_input.h"
#include "ui/common/custom_line.h"
#include "ui/common/picture_file.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/preview_dialog.h"
#include "ui/common/text_area.h"
#include "ui/common/text_style.h"
#include "ui/common/toasts.h"
#include "ui/common/user_avatar.h"
#include "ui/pages/hotel_info/status_stack.h"
#include "state/providers/app_container.h"
#include "state/providers/hotel_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// Stores the hotel with its new logo; a failure shows an error toast.
QCoro::Task<void> storeLogo(HotelModel hotel)
{
    // The exception is caught here and reported after the try block, so no failure leaves this
    // background task.
    std::exception_ptr failure;
    try {
        // Named first: the notifier stays alive through the write.
        const auto hotels = appContainer().notifier(hotelsProvider);
        // updateHotelInfo takes an optional hotel, so the copy is wrapped before being moved in.
        std::optional<HotelModel> changed = std::move(hotel);
        co_await hotels->updateHotelInfo(std::move(changed));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        displayErrorToast(failure);
}

// Plain text, so a hotel name is never read as markup.
QLabel *sectionTitle(const QString &text, int size, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, {.size = size, .weight = QFont::Bold});
    return label;
}

QLabel *greyText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, {.color = UIData::colors().grey});
    return label;
}

} // namespace

HotelInfoPage::HotelInfoPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hotelInfoPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The form scrolls inside the StatusStack, which shows loading or failure in its place.
    m_stack = new StatusStack(plainScrollArea(buildForm()), this);
    layout->addWidget(m_stack);

    const state::Container &container = appContainer();
    // The callback receives the value; the current one is applied on the next line.
    auto *hotel = container.watch(hotelProvider, this, [this](const auto &value) { showHotel(value); });
    showHotel(hotel->value());
    // This callback gets no value: showHotels reads hotelsProvider itself.
    auto *hotels = container.watch(hotelsProvider, this, [this] { showHotels(); });
    Q_UNUSED(hotels);
    showHotels();
}

QWidget *HotelInfoPage::buildForm()
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 10, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addSpacing(20);
    column->addWidget(buildLogoRow());
    column->addSpacing(20);

    // addInput registers each field in call order; the same fields are later read and written by
    // field.
    CustomInput *name = addInput(HotelInfoField::name, loc.pick(u"Nom de l'établissement", u"Property name"));
    CustomInput *type =
        addInput(HotelInfoField::type, loc.pick(u"Type d'établissement", u"Type of property"));
    auto *description = new QWidget;
    auto *descriptionColumn = new QVBoxLayout(description);
    descriptionColumn->setContentsMargins(0, 0, 0, 0);
    descriptionColumn->setSpacing(5);
    auto *descriptionLabel = new QLabel(loc.pick(u"Description courte", u"Short description"), description);
    descriptionLabel->setTextFormat(Qt::PlainText);
    descriptionColumn->addWidget(descriptionLabel);
    m_description = textArea(description);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    // Five lines high, the padding and border included.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 5 + 2 * 10 + 2 + 8);
    descriptionColumn->addWidget(m_description);
    // Each inner list is one row of the card: {name, type} side by side, then the description
    // alone.
    column->addWidget(buildCard(loc.pick(u"Identité", u"Identity"), {{name, type}, {description}}));
    column->addSpacing(15);

    CustomInput *address =
        addInput(HotelInfoField::address, loc.pick(u"Adresse physique", u"Physical address"));
    CustomInput *city = addInput(HotelInfoField::city, loc.pick(u"Ville", u"City"));
    CustomInput *email = addInput(HotelInfoField::email, QStringLiteral("Email"));
    CustomInput *phone = addInput(HotelInfoField::phone, loc.pick(u"Téléphone", u"Phone"));
    CustomInput *website = addInput(HotelInfoField::website, loc.pick(u"Site web", u"Website"));
    column->addWidget(
        buildCard(loc.pick(u"Coordonnées", u"Contact detail"), {{address, city}, {email, phone}, {website}}));
    column->addSpacing(15);

    CustomInput *currency = addInput(HotelInfoField::currency, loc.pick(u"Devise", u"Currency"));
    CustomInput *timezone = addInput(HotelInfoField::timezone, loc.pick(u"Fuseau horaire", u"Timezone"));
    column->addWidget(
        buildCard(loc.pick(u"Paramètres régionaux", u"Regional settings"), {{currency, timezone}}));
    column->addStretch(1);
    return form;
}

QWidget *HotelInfoPage::buildHeader()
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(sectionTitle(loc.pick(u"Informations de l'établissement", u"Property information"),
                                  UIData::sizes().xLarge, header));
    texts->addWidget(greyText(loc.pick(u"Gérez les informations publiques et légales de votre hôtel",
                                       u"Manage your hotel's public and legal information."),
                              header));
    row->addLayout(texts, 1);

    auto *choice = new QVBoxLayout;
    choice->setSpacing(5);
    choice->addWidget(sectionTitle(loc.pick(u"Établissement connecté", u"Connected property"),
                                   UIData::sizes().medium, header));
    m_property = new QComboBox(header);
    m_property->setObjectName(QStringLiteral("connectedProperty"));
    m_property->setFixedWidth(250);
    // activated fires only on a user's choice; an item without id is ignored.
    connect(m_property, &QComboBox::activated, this, [this](int index) {
        const QString id = m_property->itemData(index).toString();
        if (!id.isEmpty())
            appContainer().set(hotelIdProvider, std::optional<QString>(id));
    });
    choice->addWidget(m_property);
    row->addLayout(choice);
    return header;
}

QWidget *HotelInfoPage::buildLogoRow()
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *logoRow = new QWidget;
    auto *row = new QHBoxLayout(logoRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(15);
    // Tapping the square logo previews it; its edit action picks a new picture.
    m_logo = new UserAvatar({.size = 80,
                             .onTap = [this] { openPreview(); },
                             .onEdit = [this] { changeLogo(); },
                             .isSquare = true},
                            logoRow);
    m_logo->setObjectName(QStringLiteral("hotelLogo"));
    row->addWidget(m_logo);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // Left empty until showHotel writes the hotel's name.
    m_hotelName = sectionTitle(QString(), UIData::sizes().large, logoRow);
    m_hotelName->setObjectName(QStringLiteral("hotelName"));
    texts->addWidget(m_hotelName);
    texts->addWidget(greyText(loc.pick(u"Format PNG ou JPG.", u"PNG or JPG format."), logoRow));
    texts->addWidget(greyText(loc.pick(u"Recommandé : 512x512px", u"Recommended: 512x512px"), logoRow));
    row->addLayout(texts, 1);
    return logoRow;
}

QWidget *HotelInfoPage::buildCard(const QString &title, const QList<QList<QWidget *>> &rows)
{
    auto *card = new CustomContainer;
    card->column()->setSpacing(15);
    card->addWidget(sectionTitle(title, UIData::sizes().medium, card));
    card->addWidget(new CustomLine);
    // Cells share a row with equal stretch, so {address, city} split the width in half.
    for (const QList<QWidget *> &cells : rows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(15);
        for (QWidget *cell : cells)
            row->addWidget(cell, 1);
        card->column()->addLayout(row);
    }
    return card;
}

// With a field registered twice, fieldText returns the first input and setFieldText writes every
// one.
CustomInput *HotelInfoPage::addInput(HotelInfoField field, const QString &label)
{
    auto *input = customInput(label);
    m_inputs.append({field, input});
    return input;
}

// The description is read from its text area; a field with no input gives an empty string.
QString HotelInfoPage::fieldText(HotelInfoField field) const
{
    if (field == HotelInfoField::description)
        return m_description->toPlainText();
    for (const auto &[which, input] : m_inputs)
        if (which == field)
            return input->text();
    return {};
}

void HotelInfoPage::setFieldText(HotelInfoField field, const QString &text)
{
    if (field == HotelInfoField::description) {
        m_description->setPlainText(text);
        return;
    }
    for (const auto &[which, input] : m_inputs)
        if (which == field)
            input->setText(text);
}

// When showState returns false the page keeps what it showed; with no hotel only the name and logo
// are cleared.
void HotelInfoPage::showHotel(const state::AsyncValue<std::optional<HotelModel>> &hotel)
{
    if (!m_stack->showState(hotel))
        return;
    m_stack->showContent();
    m_hotel = hotel.value();
    if (!m_hotel) {
        m_hotelName->clear();
        m_logo->setPicture(QString(), QByteArray(), QString());
        showHotels();
        return;
    }
    const HotelModel &shown = *m_hotel;
    setFieldText(HotelInfoField::name, shown.name.value_or(QString()));
    // The type is stored as a constant and shown by its name.
    setFieldText(HotelInfoField::type, shown.type ? constantName(*shown.type) : QString());
    setFieldText(HotelInfoField::description, shown.description.value_or(QString()));
    setFieldText(HotelInfoField::address, shown.address.value_or(QString()));
    setFieldText(HotelInfoField::city, shown.city.value_or(QString()));
    setFieldText(HotelInfoField::email, shown.email.value_or(QString()));
    setFieldText(HotelInfoField::phone, shown.phone.value_or(QString()));
    setFieldText(HotelInfoField::website, shown.website.value_or(QString()));
    setFieldText(HotelInfoField::currency, shown.currency.value_or(QString()));
    m_hotelName->setText(shown.name.value_or(QString()));
    m_logo->setPicture(shown.logo.value_or(QString()), shown.bytes.value_or(QByteArray()),
                       shown.name.value_or(QString()));
    // Re-run so the combo selects the newly shown hotel's id.
    showHotels();
}

void HotelInfoPage::showHotels()
{
    const auto hotels = appContainer().read(hotelsProvider);
    // Blocks the combo's signals while it is refilled and reselected.
    const QSignalBlocker blocker(m_property);
    m_property->clear();
    if (hotels.hasValue() && !hotels.hasError())
        for (const HotelModel &hotel : hotels.value())
            m_property->addItem(hotel.name.value_or(QString()), hotel.id.value_or(QString()));
    const QString current = m_hotel ? m_hotel->id.value_or(QString()) : QString();
    // findData gives -1 for an empty or unknown id, which leaves no property selected.
    m_property->setCurrentIndex(m_property->findData(current));
}

void HotelInfoPage::openPreview()
{
    // Only a hotel with a logo address has something to preview.
    if (!m_hotel || m_hotel->logo.value_or(QString()).isEmpty())
        return;
    previewDialog(this, *m_hotel->logo, m_hotel->bytes.value_or(QByteArray()));
}

void HotelInfoPage::changeLogo()
{
    // A cancelled or refused pick returns none, and nothing changes.
    const std::optional<QByteArray> picked = pickAcceptedPicture(this, maxPictureBytes, logoKeep);
    if (!picked)
        return;
    if (!m_hotel)
        return;
    HotelCopy change;
    change.bytes = picked;
    // Only the bytes change in the copy; the page does not wait for the store, and a failure shows
    // as a toast.
    fireAndForget(storeLogo(m_hotel->copyWith(change)));
}

bool HotelInfoPage::isLoading() const
{
    return m_stack->isLoading();
}

QString HotelInfoPage::errorText() const
{
    return m_stack->message();
}

QString HotelInfoPage::hotelNameText() const
{
    return m_hotelName->text();
}

} // namespace quelmo
