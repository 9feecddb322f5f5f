#include "platform/widgets/toast_overlay.h"

#include "platform/widgets/scroll_bar_option.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace quelmo::widgets {

namespace {

constexpr int accentWidth = 4;
constexpr int iconSize = 22;
constexpr qreal cornerRadius = 10;
const QColor cardColor(0xFF, 0xFF, 0xFF);
const QColor cardBorder(0xE4, 0xE7, 0xEB);
const QColor textColor(0x1F, 0x29, 0x37);
const QColor closeColor(0x94, 0x95, 0x97);
const QColor closeHoverColor(0x4B, 0x55, 0x63);

// Without a compositor an X11 window cannot be see-through (its clear pixels come out black),
// so there the card is a plain rectangle without a shadow.
bool platformDrawsTranslucentWindows()
{
    return QGuiApplication::platformName() != QLatin1String("xcb");
}

// The kind's glyph, white on a disc of its colour.
class KindIcon final : public QWidget
{
public:
    KindIcon(ToastKind kind, QWidget *parent)
        : QWidget(parent)
        , m_kind(kind)
    {
        setFixedSize(iconSize, iconSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(toastColor(m_kind));
        p.drawEllipse(QRectF(0, 0, iconSize, iconSize));

        QPen pen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const qreal c = iconSize / 2.0;
        switch (m_kind) {
        case ToastKind::success: {
            QPainterPath check;
            check.moveTo(c - 4.5, c + 0.3);
            check.lineTo(c - 1.3, c + 3.5);
            check.lineTo(c + 4.8, c - 3.2);
            p.drawPath(check);
            break;
        }
        case ToastKind::error:
            p.drawLine(QPointF(c - 3.5, c - 3.5), QPointF(c + 3.5, c + 3.5));
            p.drawLine(QPointF(c + 3.5, c - 3.5), QPointF(c - 3.5, c + 3.5));
            break;
        case ToastKind::warning:
            p.drawLine(QPointF(c, c - 5), QPointF(c, c + 1.2));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(c, c + 4.6), 1.3, 1.3);
            break;
        case ToastKind::info:
            p.drawLine(QPointF(c, c - 1), QPointF(c, c + 5));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(c, c - 4.6), 1.3, 1.3);
            break;
        }
    }

private:
    ToastKind m_kind;
};

// A small grey cross that darkens under the pointer.
class CloseButton final : public QAbstractButton
{
public:
    explicit CloseButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFixedSize(20, 20);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QStringLiteral("Close"));
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool hot = underMouse() || isDown();
        if (hot) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 14));
            p.drawEllipse(QRectF(rect()));
        }
        p.setPen(QPen(hot ? closeHoverColor : closeColor, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = QRectF(rect()).center();
        const qreal r = 4;
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        p.drawLine(c + QPointF(r, -r), c + QPointF(-r, r));
    }
};

// Where a scroll bar's arrows stand on the screen (none where the style draws none).
QList<QRect> scrollArrows(const QScrollBar *bar)
{
    const QStyleOptionSlider option = scrollBarOption(bar);
    QList<QRect> arrows;
    for (const QStyle::SubControl part : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        const QRect rect = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
        if (!rect.isEmpty())
            arrows.append(QRect(bar->mapToGlobal(rect.topLeft()), rect.size()));
    }
    return arrows;
}

} // namespace

QColor toastColor(ToastKind kind)
{
    switch (kind) {
    case ToastKind::success:
        return QColor(0x0B, 0xA9, 0x00);
    case ToastKind::warning:
        return QColor(0xFF, 0x9D, 0x00);
    case ToastKind::error:
        return QColor(0xFF, 0x57, 0x4E);
    case ToastKind::info:
        break;
    }
    return QColor(0x25, 0x8B, 0xFA);
}

// ---- Toast

Toast::Toast(QWidget *host, const QString &message, ToastKind kind, std::chrono::milliseconds duration)
    : QWidget(host,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
    , m_message(message)
    , m_kind(kind)
    , m_duration(duration)
    , m_shadow(platformDrawsTranslucentWindows() ? 8 : 0)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (m_shadow > 0)
        setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(message);

    const int shadow = m_shadow;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(shadow + accentWidth + 12, shadow + 12, shadow + 10, shadow + 12);
    row->setSpacing(10);

    row->addWidget(new KindIcon(kind, this), 0, Qt::AlignTop);

    m_label = new QLabel(message, this);
    m_label->setTextFormat(Qt::PlainText); // messages may hold error texts with '<' in them
    m_label->setWordWrap(true);
    m_label->setMinimumHeight(iconSize);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Its own style sheet, so the host's (which reaches child windows too) cannot restyle it.
    m_label->setStyleSheet(QStringLiteral("QLabel { background: transparent; border: none; color: %1;"
                                          " font-size: 13px; font-weight: 500; }")
                               .arg(textColor.name()));
    row->addWidget(m_label, 1);

    m_closeButton = new CloseButton(this);
    row->addWidget(m_closeButton, 0, Qt::AlignTop);
    connect(m_closeButton, &QAbstractButton::clicked, this, &Toast::dismiss);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(duration);
    connect(m_timer, &QTimer::timeout, this, &Toast::dismiss);
    m_timer->start();
}

bool Toast::isCountingDown() const
{
    return m_timer->isActive();
}

void Toast::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    m_timer->stop();
    hide();
    Q_EMIT dismissed();
    deleteLater();
}

void Toast::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    raise();
}

void Toast::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int shadow = m_shadow;
    const QRectF card = QRectF(rect()).adjusted(shadow, shadow, -shadow, -shadow);
    const qreal radius = shadow > 0 ? cornerRadius : 0;

    if (shadow > 0) {
        // A soft shadow, a little lower than the card.
        p.setPen(Qt::NoPen);
        for (int i = shadow; i > 0; --i) {
            const qreal fade = 1.0 - qreal(i) / (shadow + 1);
            p.setBrush(QColor(15, 30, 60, int(10 * fade * fade)));
            p.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), radius + i, radius + i);
        }
    }

    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    p.fillPath(shape, cardColor);

    p.save();
    p.setClipPath(shape);
    p.fillRect(QRectF(card.left(), card.top(), accentWidth, card.height()), toastColor(m_kind));
    p.restore();

    p.setPen(QPen(cardBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// ---- ToastOverlay

namespace {

constexpr const char *keepClearProperty = "quelmoToastsKeepClear";

// Lays the toasts of the widget's window out again when the widget shows, hides, moves or
// resizes.
class KeepClearWatch final : public QObject
{
public:
    explicit KeepClearWatch(QWidget *widget)
        : QObject(widget)
        , m_widget(widget)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::ParentChange:
                if (auto *overlay = m_widget->window()->findChild<ToastOverlay *>(
                        QString(), Qt::FindDirectChildrenOnly))
                    QMetaObject::invokeMethod(
                        overlay, [overlay = QPointer<ToastOverlay>(overlay)] {
                            if (overlay)
                                overlay->relayout();
                        },
                        Qt::QueuedConnection);
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    QWidget *m_widget;
};

} // namespace

void ToastOverlay::keepClear(QWidget *widget)
{
    if (!widget || widget->property(keepClearProperty).toBool())
        return;
    widget->setProperty(keepClearProperty, true);
    new KeepClearWatch(widget);
}

ToastOverlay::ToastOverlay(QWidget *host)
    : QObject(host)
    , m_host(host->window())
{
    m_host->installEventFilter(this);
    m_follow = new QTimer(this);
    m_follow->setInterval(followInterval);
    connect(m_follow, &QTimer::timeout, this, &ToastOverlay::relayout);
    // A window that comes up (a dialog opening) may land above the toasts where the window
    // manager ignores the stay-on-top hint; lift them again, and follow a modal dialog.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        followModalWindow();
        for (const QPointer<Toast> &toast : std::as_const(m_toasts))
            if (toast && toast->isVisible())
                toast->raise();
    });
}

ToastOverlay::~ToastOverlay()
{
    for (const QPointer<Toast> &toast : std::as_const(m_toasts))
        delete toast.data();
}

Toast *ToastOverlay::showToast(const QString &message, ToastKind kind)
{
    auto *toast = new Toast(m_host, message, kind, m_duration);
    connect(toast, &Toast::dismissed, this, [this, toast] { forget(toast); });
    m_toasts.prepend(toast);
    relayout();
    Q_EMIT toastsChanged();
    return toast;
}

QList<Toast *> ToastOverlay::toasts() const
{
    QList<Toast *> open;
    for (const QPointer<Toast> &toast : m_toasts)
        if (toast)
            open.append(toast);
    return open;
}

void ToastOverlay::dismissAll()
{
    const QList<Toast *> open = toasts();
    for (Toast *toast : open)
        toast->dismiss();
}

void ToastOverlay::forget(Toast *toast)
{
    m_toasts.removeIf([toast](const QPointer<Toast> &t) { return !t || t == toast; });
    relayout();
    Q_EMIT toastsChanged();
}

void ToastOverlay::followModalWindow()
{
    QWindow *modal = QGuiApplication::modalWindow();
    if (modal != m_modal) {
        if (m_modal)
            m_modal->disconnect(this);
        m_modal = modal;
        if (modal) {
            // Back to the host at once when the dialog goes, before it can be destroyed with the
            // toasts still hanging from it; then look for a dialog that may still be open below.
            connect(modal, &QWindow::visibleChanged, this, [this](bool visible) {
                if (visible)
                    return;
                if (m_modal)
                    m_modal->disconnect(this);
                m_modal = nullptr;
                setTransientParents(m_host ? m_host->windowHandle() : nullptr);
                QTimer::singleShot(0, this, &ToastOverlay::followModalWindow);
            });
        }
    }
    setTransientParents(modal ? modal : (m_host ? m_host->windowHandle() : nullptr));
}

void ToastOverlay::setTransientParents(QWindow *parent)
{
    // A modal window blocks every window that is not one of its own (transient) children; hanging
    // the toasts from the topmost modal window keeps their close buttons working.
    for (const QPointer<Toast> &toast : std::as_const(m_toasts)) {
        QWindow *window = toast ? toast->windowHandle() : nullptr;
        if (window && window->transientParent() != parent)
            window->setTransientParent(parent);
    }
}

int ToastOverlay::topOfToasts() const
{
    // The host's client area, in screen coordinates, and the widgets to leave visible.
    int top = m_host->mapToGlobal(QPoint(0, 0)).y();
    for (const QWidget *widget : m_host->findChildren<QWidget *>()) {
        if (widget->isVisible() && widget->property(keepClearProperty).toBool())
            top = std::max(top, widget->mapToGlobal(QPoint(0, widget->height())).y());
    }
    return top + margin;
}

bool ToastOverlay::hostShowsToasts() const
{
    return m_host && m_host->isVisible() && !m_host->isMinimized();
}

bool ToastOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            relayout();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ToastOverlay::relayout()
{
    if (!m_host)
        return;
    const bool visible = hostShowsToasts();
    // The host's client area, in screen coordinates.
    const QPoint topRight = m_host->mapToGlobal(QPoint(m_host->width(), 0));
    const int bottom = m_host->mapToGlobal(QPoint(0, m_host->height())).y() - margin;
    const int cardWidth = std::clamp(m_host->width() - 2 * margin, 160, toastWidth);
    const QList<QRect> controls = controlPlaces();

    int y = topOfToasts();
    for (const QPointer<Toast> &toast : std::as_const(m_toasts)) {
        if (!toast)
            continue;
        // The window is the card plus its shadow margin on every side.
        const int shadow = toast->shadowMargin();
        const int windowWidth = cardWidth + 2 * shadow;
        const int fitted = toast->heightForWidth(windowWidth);
        const int windowHeight = fitted > 0 ? fitted : toast->sizeHint().height();
        const int x = topRight.x() - margin - cardWidth - shadow;
        // Down the side past every control it would cover.
        int top = y;
        for (bool moved = true; moved && top + windowHeight - 2 * shadow <= bottom;) {
            moved = false;
            const QRect place(x, top - shadow, windowWidth, windowHeight);
            for (const QRect &control : controls) {
                if (place.intersects(control)) {
                    top = control.bottom() + 1 + shadow + spacing;
                    moved = true;
                    break;
                }
            }
        }
        int left = x;
        int width = windowWidth;
        int height = windowHeight;
        if (top + windowHeight - 2 * shadow > bottom) {
            // No room left down the side: beside the controls instead (a dialog centred over the
            // window fills the side with its own), at the first height where a readable card fits
            // between them and the host's edge, narrower where needed.
            top = y;
            bool placed = false;
            for (int candidate = y; !placed && candidate + windowHeight - 2 * shadow <= bottom;) {
                // The narrower card is taller: widen the band it clears until it holds the card.
                int bandHeight = windowHeight;
                int rightmost = std::numeric_limits<int>::min();
                int next = std::numeric_limits<int>::max();
                int besideWidth = windowWidth;
                int besideHeight = windowHeight;
                for (int pass = 0; pass < 3; ++pass) {
                    const QRect band(x, candidate - shadow, windowWidth, bandHeight);
                    rightmost = std::numeric_limits<int>::min();
                    next = std::numeric_limits<int>::max();
                    for (const QRect &control : controls) {
                        if (control.intersects(band)) {
                            rightmost = std::max(rightmost, control.right());
                            next = std::min(next, control.bottom() + 1 + shadow + spacing);
                        }
                    }
                    const int room = topRight.x() - margin + shadow - (rightmost + 1 + spacing);
                    besideWidth = std::min(room, windowWidth);
                    if (besideWidth - 2 * shadow < minimumBesideWidth)
                        break;
                    const int besideFitted = toast->heightForWidth(besideWidth);
                    besideHeight = besideFitted > 0 ? besideFitted : toast->sizeHint().height();
                    if (besideHeight <= bandHeight) {
                        placed = candidate + besideHeight - 2 * shadow <= bottom;
                        break;
                    }
                    bandHeight = besideHeight;
                }
                if (placed) {
                    width = besideWidth;
                    height = besideHeight;
                    left = topRight.x() - margin + shadow - width;
                    top = candidate;
                } else if (next == std::numeric_limits<int>::max()) {
                    break;
                } else {
                    candidate = next;
                }
            }
        }
        toast->setGeometry(left, top - shadow, width, height);
        y = top + height - 2 * shadow + spacing;
        if (visible != toast->isVisible())
            toast->setVisible(visible);
    }
    followModalWindow();
    // The screen under them may change while toasts show (another page, a list that loads).
    if (toasts().isEmpty())
        m_follow->stop();
    else if (!m_follow->isActive())
        m_follow->start();
}

QList<QRect> ToastOverlay::controlPlaces() const
{
    // The host's controls, and those of every dialog shown over it (its own windows and the
    // application's other dialogs): a toast stands above them all.
    QList<const QWidget *> windows{m_host.data()};
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = top->windowType();
        if (top != m_host && top->isVisible() && !qobject_cast<const Toast *>(top) &&
            (type == Qt::Dialog || type == Qt::Sheet || top->isModal()))
            windows.append(top);
    }
    QList<QRect> places;
    for (const QWidget *window : std::as_const(windows)) {
        for (const QWidget *widget : window->findChildren<QWidget *>()) {
            if (widget->window() != window || !widget->isVisible())
                continue;
            if (const auto *bar = qobject_cast<const QScrollBar *>(widget)) {
                // A scroll bar runs the whole side; its arrows are the parts a toast would hide.
                places.append(scrollArrows(bar));
                continue;
            }
            const bool control = qobject_cast<const QAbstractButton *>(widget) ||
                                 qobject_cast<const QLineEdit *>(widget) ||
                                 qobject_cast<const QComboBox *>(widget) ||
                                 qobject_cast<const QAbstractSpinBox *>(widget);
            if (!control)
                continue;
            QRect rect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
            // Inside a scroll area, only where it shows.
            for (const QWidget *above = widget->parentWidget(); above && above != window;
                 above = above->parentWidget())
                if (const auto *area = qobject_cast<const QAbstractScrollArea *>(above))
                    rect &= QRect(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
            if (!rect.isEmpty())
                places.append(rect);
        }
    }
    return places;
}

} // namespace quelmo::widgets
