// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forms.h"

#include <QCloseEvent>
#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QAbstractButton>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <memory>

#include "Accessibility.h"
#include "Fonts.h"
#include "FramePacing.h"
#include "Menus.h"
#include "Regions.h"
#include "SysUtils.h"
#include "WindowFrames.h"
#include "WindowKeys.h"

TApplication *Application = nullptr;

QString ErrorDisplayText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QPoint PlaceOnScreen(const QRect &screen, const QRect &available, QSize size)
{
    const QPoint centred(screen.x() + (screen.width() - size.width()) / 2,
                         screen.y() + (screen.height() - size.height()) / 2);
    if (available.isEmpty() || available.contains(QRect(centred, size)))
        return centred;
    // Pushed back inside from the right and bottom, then from the left and
    // top, which win when the window is larger than the area.
    const auto within = [](int position, int length, int first, int extent) {
        return std::max(first, std::min(position, first + extent - length));
    };
    return {within(centred.x(), size.width(), available.x(), available.width()),
            within(centred.y(), size.height(), available.y(), available.height())};
}

void CentreOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->move(PlaceOnScreen(screen->geometry(), screen->availableGeometry(), window->size()));
}

namespace {

// Return or Enter with a modifier held (Ctrl+Return is a command's shortcut
// in the window beneath) answers no button of a message box; Qt's buttons
// take Return whatever the modifiers.
class PlainReturnOnly : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier;
    }
};

} // namespace

QWidget *BoxOwner(const QWidget *box)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != box && modal->isVisible())
        return modal->window();
    QWidget *main = Application ? Application->MainForm() : nullptr;
    return main && main != box && main->isVisible() ? main : nullptr;
}

void GiveOwner(QWidget &box)
{
    QWidget *owner = BoxOwner(&box);
    // The window only, not the widget's parent: a widget parent would give
    // the box the parent's palette and font.
    box.winId();
    if (QWindow *window = box.windowHandle())
        window->setTransientParent(owner ? owner->windowHandle() : nullptr);
}

void TMessageBox::showEvent(QShowEvent *event)
{
    // Placed first, as a box without an owner (Qt would centre it over the
    // owner), then given its owner before the window is mapped.
    QMessageBox::showEvent(event);
    GiveOwner(*this);
}

namespace {

// The frame's line around the box and its title bar's height above the
// box's own margins, in pixels.
constexpr int BoxBorder = 1;
constexpr int TitlePadding = 10;

// A dialog's title bar: the box's title, centred, and a close button; a
// press elsewhere on it moves the box, as the desktop's own title bar does.
class BoxTitleBar : public QWidget {
public:
    explicit BoxTitleBar(QWidget *box) : QWidget(box), close_(new QToolButton(this))
    {
        close_->setAutoRaise(true);
        close_->setFocusPolicy(Qt::NoFocus);
        close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
        close_->setAccessibleName(QStringLiteral("Fermer"));
        connect(close_, &QToolButton::clicked, box, &QWidget::close);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window().color().darker(108));
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        const QRect text = rect().adjusted(height(), 0, -height(), 0);
        painter.setPen(palette().windowText().color());
        painter.drawText(text, Qt::AlignCenter,
                         QFontMetrics(font).elidedText(window()->windowTitle(), Qt::ElideRight, text.width()));
    }
    void resizeEvent(QResizeEvent *) override
    {
        const int side = height() - 4;
        close_->setGeometry(width() - side - 2, 2, side, side);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
    }

private:
    QToolButton *close_;
};

} // namespace

TOwnFrame::TOwnFrame(QWidget &box) : box_(box)
{
    if (DesktopFramesWindows())
        return;
    titleBar_ = new BoxTitleBar(&box);
    const int titleHeight = box.fontMetrics().height() + TitlePadding;
    box.setContentsMargins(BoxBorder, BoxBorder + titleHeight, BoxBorder, BoxBorder);
}

void TOwnFrame::SetVisible(bool visible)
{
    // Set as the box is shown, before its window is given an owner:
    // setting the modality gives a message box the flags of a plain dialog
    // again, and new flags may make its window anew.
    if (visible && titleBar_ && !box_.windowFlags().testFlag(Qt::FramelessWindowHint))
        box_.setWindowFlag(Qt::FramelessWindowHint);
}

void TOwnFrame::Resized()
{
    if (titleBar_)
        titleBar_->setGeometry(BoxBorder, BoxBorder, box_.width() - 2 * BoxBorder,
                               box_.contentsMargins().top() - BoxBorder);
}

void TOwnFrame::Painted()
{
    if (!titleBar_)
        return;
    QPainter painter(&box_);
    painter.setPen(box_.palette().dark().color());
    painter.drawRect(box_.rect().adjusted(0, 0, -1, -1));
}

void TMessageBox::setVisible(bool visible)
{
    frame_.SetVisible(visible);
    QMessageBox::setVisible(visible);
}

void TMessageBox::resizeEvent(QResizeEvent *event)
{
    QMessageBox::resizeEvent(event);
    frame_.Resized();
}

void TMessageBox::paintEvent(QPaintEvent *event)
{
    QMessageBox::paintEvent(event);
    frame_.Painted();
}

int ExecModal(QDialog &box)
{
    // Return with a modifier answers no button; a reader reads a focused
    // button with its description, also where the user asks where the focus
    // is: a message box's buttons carry its text, which is then heard with
    // the button even when the reader passed over the box itself (as it may,
    // for a box that follows another at once). The text labels the buttons
    // (the layer's interface of a box's label), so a reader does not say it
    // a second time as the box's own.
    PlainReturnOnly plainReturn;
    if (auto *message = qobject_cast<QMessageBox *>(&box)) {
        const QString text = QString(message->text()).remove(QChar(0x200B));
        for (QAbstractButton *button : message->buttons()) {
            button->installEventFilter(&plainReturn);
            button->setAccessibleDescription(text);
        }
    }
    const QPointer<QWidget> active = QApplication::activeWindow();
    const int result = box.exec();
    if (active && active != &box && active->isVisible())
        active->activateWindow();
    return result;
}

QString BreakableText(const QString &text)
{
    // Words up to this many characters break only at their blanks.
    constexpr qsizetype LongWord = 40;
    constexpr char16_t ZeroWidthSpace = 0x200B;
    QString broken;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype wordStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text.at(i).isSpace())
            continue;
        const QString word = text.mid(wordStart, i - wordStart);
        if (word.size() <= LongWord) {
            broken += word;
        } else {
            characters.setPosition(wordStart);
            qsizetype from = wordStart;
            for (qsizetype next = characters.toNextBoundary(); next > 0 && next <= i;
                 next = characters.toNextBoundary()) {
                broken += text.mid(from, next - from);
                if (next < i)
                    broken += QChar(ZeroWidthSpace);
                from = next;
            }
        }
        if (i < text.size())
            broken += text.at(i);
        wordStart = i + 1;
    }
    return broken;
}

void ReportError(const std::exception_ptr &error)
{
    if (!Application)
        std::rethrow_exception(error);
    Application->HandleException(error);
}

bool InputHeld()
{
    return Application && Application->InputHeld();
}

void WhenInputFree(std::function<void()> command)
{
    if (Application)
        Application->WhenInputFree(std::move(command));
    else
        Dispatch(command);
}

// ---------------------------------------------------------------- TForm

TForm::TForm(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// The frame a designed window has on each side before its creation
// handler takes it off: the window keeps its outer size, so the client area
// grows by it at the right and at the bottom.
constexpr int SingleFrameThickness = 3;

void TForm::DoCreate()
{
    created_ = true;
    if (OnCreate)
        OnCreate(this);
    // The form's window exists from here on, hidden until shown, and the
    // same one serves every showing until the form is destroyed.
    winId();
}

void TForm::SetCaption(const QString &caption)
{
    caption_ = caption;
    if (!Application || Application->MainForm() != this)
        setWindowTitle(caption);
}

void TForm::SetBorderStyle(TBorderStyle style)
{
    // Rebuilding a created window keeps its outer size; without a frame the
    // client area is then the whole window.
    if (created_ && borderStyle_ == bsSingle && style == bsNone)
        setFixedSize(width() + 2 * SingleFrameThickness, height() + 2 * SingleFrameThickness);
    borderStyle_ = style;
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, style == bsNone);
    if (wasVisible)
        show();
}

void TForm::SetClientSize(int width, int height)
{
    setFixedSize(width, height);
}

void TForm::SetColor(TColor color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(color));
    setPalette(p);
    setAutoFillBackground(true);
}

void TForm::SetActiveControl(QWidget *control)
{
    if (control)
        control->setFocus(Qt::OtherFocusReason);
}

void TForm::AddShortCut(const QKeySequence &key, const TNotifyEvent &handler)
{
    TWindowKeys::Of(this)->Add(this, key, [this, handler] {
        if (!BlockedByModal(this))
            Dispatch([this, handler] { handler(this); });
    });
}

void TForm::showEvent(QShowEvent *event)
{
    // A window without a frame, shaped to its outline, shows nothing beyond
    // it: no shadow of the window manager's either.
    if (borderStyle_ == bsNone && !mask().isEmpty())
        DeclareOwnEdge(this);
    PaceFramesToCompositor(this);
    if (!placed_ && Position == poScreenCenter)
        CentreOnScreen(this);
    placed_ = true;
    QWidget::showEvent(event);
}

void TForm::paintEvent(QPaintEvent *event)
{
    // Qt fills no background on a translucent window (one given an outline
    // where the window system shapes none): the colour is painted here,
    // within the outline only.
    if (testAttribute(Qt::WA_TranslucentBackground) && autoFillBackground()) {
        QPainter painter(this);
        if (!mask().isEmpty())
            painter.setClipRegion(mask());
        painter.fillRect(event->rect(), palette().window());
    }
    QWidget::paintEvent(event);
}

void TForm::contextMenuEvent(QContextMenuEvent *event)
{
    if (PopupMenu) {
        event->accept();
        PopupMenu->Popup(this, event->globalPos());
        return;
    }
    QWidget::contextMenuEvent(event);
}

void TForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    closed();
}

void TForm::closed()
{
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    if (modalLoop_)
        modalLoop_->exit(2); // cancel
}

int TForm::ShowModal()
{
    // The window that was active gets the focus back when this one closes,
    // even without a window manager to hand it over.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    setWindowModality(Qt::ApplicationModal);
    // A window shown modally is a dialog of the window it belongs to: X11
    // names the owner of dialogs alone (WM_TRANSIENT_FOR).
    if (windowType() == Qt::Window)
        setWindowFlag(Qt::Dialog);
    GiveOwner(*this);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    const int result = loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    hide();
    if (previous && previous != this && previous->isVisible())
        previous->activateWindow();
    return result;
}

void TForm::Close()
{
    // Hidden, not closed through the window system, which would destroy the
    // native window: the same one comes back at the next showing.
    hide();
    closed();
}

// --------------------------------------------------------- TApplication

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    Application = this;
    InstallFontSubstitutions();
    // Qt's own texts (a field's edit menu, the OK of a box) in French, as
    // every text of the program.
    if (translator_.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&translator_);
    setQuitOnLastWindowClosed(false);
    InstallAccessibility([]() -> const QWidget * { return Application ? Application->MainForm() : nullptr; });
    connect(this, &QGuiApplication::focusWindowChanged, this, &TApplication::focusWindowChanged);
}

TApplication::~TApplication()
{
    DestroyObjects();
    Application = nullptr;
}

void TApplication::SetIcon(const QIcon &icon)
{
    setWindowIcon(icon);
}

void TApplication::adopt(QObject *object)
{
    owned_.push_back(object);
}

void TApplication::registerForm(TForm *form)
{
    // The window role names the form's class, so that tools and tests can
    // tell the main window from the error boxes, which share its name.
    form->setWindowRole(QString::fromLatin1(form->metaObject()->className()));
    if (!mainForm_) {
        mainForm_ = form;
        form->setWindowTitle(Title);
        form->winId(); // the main form's window exists from its creation on
    }
}

void TApplication::DestroyObjects()
{
    while (!owned_.empty()) {
        QObject *object = owned_.back();
        owned_.pop_back();
        if (object == mainForm_)
            mainForm_ = nullptr;
        delete object;
    }
}

int TApplication::Run()
{
    if (mainForm_ && !terminated_) {
        mainForm_->show();
        // Without a window manager showing a window activates nothing.
        mainForm_->raise();
        mainForm_->activateWindow();
    }
    if (terminated_)
        return 0;
    return exec();
}

void TApplication::Terminate()
{
    terminated_ = true;
    // A loop told to end can be entered no more: a wait under way goes on
    // to its end, and the handler that waited (its error box too) first.
    if (holds_ > 0 || delivering() || (quitPending_ && dispatching_ > 0)) {
        quitPending_ = true;
        return;
    }
    quitLater();
}

void TApplication::quitLater()
{
    quitPending_ = false;
    // exit() ends the main loop and every modal loop; queued so the current
    // event completes first. A hold begun meanwhile (a close request handled
    // inside a question's loop after its answer, before the print it
    // started) puts the end off until the hold is over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (holds_ > 0 || delivering()) {
                quitPending_ = true;
                return;
            }
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

// What the user did while the input was held, in order: an event with the
// object it was for, or a command of assistive technology.
class TApplication::InputQueue : public QObject {
public:
    struct Held {
        QPointer<QObject> Receiver;
        std::unique_ptr<QEvent> Event;
        std::function<void()> Command;
    };
    std::deque<Held> Queue;
    bool Passing = false;     // an item is being delivered: everything passes
    bool Scheduled = false;   // the next delivery is queued

    static bool isInput(const QEvent &event)
    {
        switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return event.spontaneous();
        // A shortcut the key matched, and the keyboard's request for a
        // context menu, which the application makes itself.
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (Passing || !isInput(*event))
            return false;
        if (Application->holds_ == 0 && Queue.empty())
            return false;
        Queue.push_back({receiver, std::unique_ptr<QEvent>(event->clone()), {}});
        return true;
    }
};

void TApplication::HoldInput()
{
    if (holds_++ > 0)
        return;
    if (!input_) {
        input_ = std::make_unique<InputQueue>();
        installEventFilter(input_.get());
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

void TApplication::ReleaseInput()
{
    if (holds_ == 0 || --holds_ > 0)
        return;
    QApplication::restoreOverrideCursor();
    deliverNext();
    // A close asked meanwhile takes effect once what the hold ended with has
    // been shown (an error box), from the event that ended it.
    if (quitPending_ && dispatching_ == 0 && !delivering())
        quitLater();
}

bool TApplication::delivering() const
{
    return input_ && (input_->Scheduled || !input_->Queue.empty());
}

bool TApplication::InputHeld() const
{
    return holds_ > 0 || (input_ && !input_->Queue.empty());
}

void TApplication::WhenInputFree(std::function<void()> command, bool beforeHeld)
{
    if (!InputHeld()) {
        QMetaObject::invokeMethod(this, std::move(command), Qt::QueuedConnection);
        return;
    }
    if (beforeHeld)
        input_->Queue.push_front({nullptr, nullptr, std::move(command)});
    else
        input_->Queue.push_back({nullptr, nullptr, std::move(command)});
}

// One held item per turn of the loop, so that what it starts (a question,
// another hold) comes before what the user did after it.
void TApplication::deliverNext()
{
    if (!input_ || input_->Scheduled || input_->Queue.empty())
        return;
    input_->Scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            input_->Scheduled = false;
            // Once the program has been told to end, what the user did
            // before goes no further; what the program has to say is shown.
            if (terminated_)
                input_->Queue.erase(std::remove_if(input_->Queue.begin(), input_->Queue.end(),
                                                   [](const InputQueue::Held &held) { return !held.Command; }),
                                    input_->Queue.end());
            if (holds_ > 0 || input_->Queue.empty())
                return;
            InputQueue::Held item = std::move(input_->Queue.front());
            input_->Queue.pop_front();
            input_->Passing = true;
            if (item.Command)
                Dispatch(item.Command);
            else if (item.Receiver)
                QCoreApplication::sendEvent(item.Receiver, item.Event.get());
            input_->Passing = false;
            if (holds_ == 0)
                deliverNext();
        },
        Qt::QueuedConnection);
}

void TApplication::focusWindowChanged(QWindow *window)
{
    // Focus leaving the program keeps the last kind; so do the pop-ups of
    // Qt's own controls (a list's drop-down, a field's edit menu), which are
    // part of the window that opened them.
    if (!window || window->type() == Qt::Popup || window->type() == Qt::ToolTip)
        return;
    const QWindow *mainWindow = mainForm_ ? mainForm_->windowHandle() : nullptr;
    if (window == mainWindow) {
        const bool activates = lastFocus_ == FocusKind::None || lastFocus_ == FocusKind::NonModal;
        lastFocus_ = FocusKind::Main;
        if (activates && mainForm_->OnActivate) {
            QPointer<TForm> form = mainForm_;
            // Run after the focus change has been handled, inside the guard.
            QTimer::singleShot(0, this, [form] {
                if (form && form->OnActivate)
                    Dispatch([&] { form->OnActivate(form); });
            });
        }
        return;
    }
    lastFocus_ = window->modality() != Qt::NonModal ? FocusKind::Modal : FocusKind::NonModal;
}

namespace {

// Shift+F10, the keyboard's other way to a context menu besides the Menu
// key (which the window system already turns into a request).
bool asksForContextMenu(const QEvent &event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    const auto &key = static_cast<const QKeyEvent &>(event);
    return key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier;
}

} // namespace

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    // A termination asked during a wait takes effect once the event that
    // waited has been handled.
    struct Depth {
        TApplication &application;
        explicit Depth(TApplication &a) : application(a) { ++application.dispatching_; }
        ~Depth()
        {
            if (--application.dispatching_ == 0 && application.quitPending_ && application.holds_ == 0
                && !application.delivering())
                application.quitLater();
        }
    } depth(*this);
    try {
        // Made the keyboard's context-menu request to the window, which hands
        // it to the element with the focus as it does for the Menu key.
        if (receiver->isWindowType() && asksForContextMenu(*event)) {
            QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QPoint(),
                                      static_cast<QKeyEvent *>(event)->modifiers());
            QApplication::notify(receiver, &request);
            return true;
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        return true;
    }
}

void TApplication::HandleException(const std::exception_ptr &error)
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        return;
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Erreur inconnue");
    }
    ShowException(message);
}

void TApplication::ShowException(const QString &message)
{
    const QString text = ErrorDisplayText(message);
    if (ErrorBox) {
        ErrorBox(Title, text);
        return;
    }
    TMessageBox box(QMessageBox::Critical, Title, BreakableText(text), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    ExecModal(box);
}
