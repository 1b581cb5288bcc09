// SPDX-License-Identifier: GPL-3.0-or-later
// The application object, the error display and the form base class.
#pragma once

#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTranslator>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "Classes.h"
#include "Dispatch.h"
#include "Graphics.h"

class QDialog;
class TPopupMenu;

// A silent error: it ends a handler and shows nothing.
class EAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Where a top-level window of the given size goes: in the middle of the
// screen, exactly (screen - size) / 2 from its corner, when it lies there
// within the available area (the screen less its panels). Otherwise it is
// moved the least that keeps its top-left corner, and as much of it as fits,
// within the available area: a window without a frame cannot be dragged
// back from beyond the screen's edge.
QPoint PlaceOnScreen(const QRect &screen, const QRect &available, QSize size);

// Moves a top-level window to its place on its screen (PlaceOnScreen).
void CentreOnScreen(QWidget *window);

// The window a box about to be shown belongs to: the modal window up (the
// About box, the save dialog), else the main form; null when neither is
// shown.
QWidget *BoxOwner(const QWidget *box);

// Makes the box a transient child of the window it belongs to (BoxOwner):
// X11's WM_TRANSIENT_FOR, Wayland's xdg_toplevel.set_parent. Window
// managers and compositors then keep it over that window and hand the
// focus back to it when it closes. Its window is created if need be; it
// takes effect when the window is next shown.
void GiveOwner(QWidget &box);

// A dialog's own frame where the desktop frames no window
// (DesktopFramesWindows), in place of Qt's, which would offer to minimise
// and maximise a box: the dialog's title and a close button, which answers
// as Escape does, a line around it, and a press on the title moves the
// box. Elsewhere it does nothing. The dialog hands it its setVisible (before
// its own) and its resize and paint events (after its own).
class TOwnFrame {
public:
    explicit TOwnFrame(QWidget &box);

    void SetVisible(bool visible);
    void Resized();
    void Painted();

private:
    QWidget &box_;
    QWidget *titleBar_ = nullptr;
};

// A message box that belongs to the window it is shown over (GiveOwner),
// yet placed as Qt places a box of no window: in the middle of the screen
// unless the program moves it. Where the desktop frames no window, it frames
// itself (TOwnFrame).
class TMessageBox : public QMessageBox {
public:
    template <class... Arguments>
    explicit TMessageBox(Arguments &&...arguments) : QMessageBox(std::forward<Arguments>(arguments)...)
    {
    }

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TOwnFrame frame_{*this};
};

// Runs a box modally and returns its result. The window that was active
// gets the focus back when the box closes, even without a window manager to
// hand it over.
int ExecModal(QDialog &box);

// The error display's text: a full stop is appended when the message is not
// empty and its last character sorts after '.'.
QString ErrorDisplayText(const QString &message);

// The text with a break allowed between any two characters of a word too
// long for a line of a message box (a long file name), so that the box
// keeps its usual width and shows it whole over several lines.
QString BreakableText(const QString &text);

enum TPosition { poDesigned, poScreenCenter };

// A window of the program: its elements are children, its handlers are set
// by the derived class' constructor, and the application runs OnCreate once
// the global reference designates the object.
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget *parent = nullptr);

    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;

    // The form's own window text. The main form's window is named with the
    // application's title instead: that is the name under which the window
    // system lists the running program (taskbar, task switcher).
    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    void SetBorderStyle(TBorderStyle style);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetClientSize(int width, int height);
    // The background colour, shown where no element paints.
    void SetColor(TColor color);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    TPosition Position = poDesigned;
    TPopupMenu *PopupMenu = nullptr;
    // Gives the keyboard focus to an element.
    void SetActiveControl(QWidget *control);
    // A key that runs the handler from anywhere in the window, through the
    // error display; nothing while a modal window is up, and a key held
    // down runs it once.
    void AddShortCut(const QKeySequence &key, const TNotifyEvent &handler);

    // Modal display; returns when the window is closed (hidden).
    int ShowModal();
    // Hides the window (it is not destroyed) and ends its modal loop when it
    // has one; closing the main form ends the program.
    void Close();

    // Runs OnCreate; the application calls it right after construction.
    void DoCreate();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void closed();

    QString caption_;
    TBorderStyle borderStyle_ = bsSingle;
    bool placed_ = false;
    bool created_ = false;
    QEventLoop *modalLoop_ = nullptr;
};

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    QString Title;
    QString HelpFile;
    void SetIcon(const QIcon &icon);

    // Creates an object owned by the application. The reference is set
    // before the creation handler runs; on failure it is reset and the
    // error goes on up. The first form created becomes the main form.
    template <class T>
    void CreateForm(T *&reference)
    {
        // The storage comes first and the reference designates it while the
        // constructor runs, so that the object can reach itself through it.
        void *storage = ::operator new(sizeof(T));
        reference = static_cast<T *>(storage);
        T *object = nullptr;
        try {
            object = new (storage) T();
        } catch (...) {
            reference = nullptr;
            ::operator delete(storage);
            throw;
        }
        reference = object;
        adopt(object);
        try {
            if constexpr (std::is_base_of_v<TForm, T>) {
                registerForm(object);
                object->DoCreate();
            }
        } catch (...) {
            reference = nullptr;
            throw;
        }
    }

    TForm *MainForm() const { return mainForm_; }

    // Shows the main form and dispatches events until Terminate.
    int Run();
    // Ends the event loop (and any modal loop) after the current event.
    // Asked while the input is held, it waits until the hold has ended and
    // the event that ended it has been handled, an error it shows included.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Holds the input of every window under the busy pointer until
    // ReleaseInput, as a busy window of the platform does: the mouse, the
    // keyboard, shortcuts and the commands of assistive technology
    // (WhenInputFree). The windows keep repainting. What came meanwhile is
    // delivered after, in order, one event at a time.
    void HoldInput();
    void ReleaseInput();
    bool InputHeld() const;
    // Runs the command from the event loop once the input is given back
    // and what was held before it has been delivered (before anything held,
    // when it is what the hold ended with); without a hold, on the next
    // turn of the loop.
    void WhenInputFree(std::function<void()> command, bool beforeHeld = false);

    // The error display: cancels a mouse capture, then shows the message
    // in a modal box captioned with Title (nothing for EAbort).
    void HandleException(const std::exception_ptr &error);
    void ShowException(const QString &message);
    // Replaceable for tests: how the error display shows a message.
    std::function<void(const QString &caption, const QString &text)> ErrorBox;

    // Destroys the owned objects, the last created first.
    void DestroyObjects();

    bool notify(QObject *receiver, QEvent *event) override;

private:
    enum class FocusKind { None, Main, Modal, NonModal };
    void adopt(QObject *object);
    void registerForm(TForm *form);
    void focusWindowChanged(QWindow *window);

    void quitLater();
    void deliverNext();
    bool delivering() const;

    class InputQueue;
    friend class InputQueue;
    std::unique_ptr<InputQueue> input_;

    QTranslator translator_;
    std::vector<QObject *> owned_;
    int dispatching_ = 0;      // events being handled, nested
    int holds_ = 0;            // HoldInput without its ReleaseInput
    bool quitPending_ = false; // Terminate was asked during a hold
    TForm *mainForm_ = nullptr;
    bool terminated_ = false;
    FocusKind lastFocus_ = FocusKind::None;
};

extern TApplication *Application;
