#pragma once

// The application object: the forms it owns, the run, the end request and its Terminated state, the title,
// and the default exception display that every event handler's guard reports to.
//
// The entry point creates the QApplication first and the TApplication after it:
//
//     QApplication qapp(argc, argv);
//     TApplication app;
//     app.Initialize();
//     app.CreateForm(Form1);              // the first form created is the main form
//     app.CreateForm(frmChoosePractice);
//     app.Run();                          // returns once the end of the run was requested
//     return 0;                           // ~TApplication frees the forms, the last created first

#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

class TForm;

class TApplication : public QObject {
    Q_OBJECT
public:
    // Needs a QApplication; becomes the process-wide `Application`. The end of the run is governed by
    // Terminate() alone, so closing the last window does not quit Qt's loop by itself.
    TApplication();
    // Frees the forms, the last created first.
    ~TApplication() override;

    // Start-up work of the platform's units; none registers any.
    void Initialize();

    // Creates a hidden T owned by the application. `reference` points at the new form while its constructor
    // runs; a constructor that throws leaves it empty and the error passes on. The first form created
    // becomes the main form.
    template <class T> void CreateForm(T*& reference);
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form (its OnShow runs to its end before the window comes up) and runs the main loop
    // until the end of the run is requested. When OnShow requested the end, the form stays hidden and
    // the loop is not entered.
    void Run();

    // Requests the end of the run and returns at once: the running handler goes on to its end, running
    // event loops return, and every modal form or box opened from now on closes at once with mrCancel.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The executable's file name without its folder, cut before the first full stop,
    // the first character kept and every later one lower-cased.
    QString Title() const;
    static QString TitleFromFileName(const QString& path);

    // The default exception display: an error box captioned with the title, one OK button, and the message
    // with a full stop added when its last character's code is above the full stop's. EAbort is not shown.
    void ShowException(const std::exception& error);
    // Reports the exception in flight through ShowException; call it from a catch block only.
    void HandleException() noexcept;

private:
    using FormDestroyer = void (*)(TForm*);
    void ReserveFormSlot();
    void AdoptForm(TForm* form, FormDestroyer destroy) noexcept;

    struct OwnedForm {
        TForm* form;
        FormDestroyer destroy;
    };
    std::vector<OwnedForm> forms_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

extern TApplication* Application;

template <class T> void TApplication::CreateForm(T*& reference)
{
    static_assert(std::is_base_of_v<TForm, T>, "CreateForm creates forms");
    ReserveFormSlot();
    std::allocator<T> allocator;
    T* storage = allocator.allocate(1);
    // Filled before the constructor runs, so that the form's own code may already reach it by its reference.
    reference = storage;
    try {
        ::new (static_cast<void*>(storage)) T();
    } catch (...) {
        reference = nullptr;
        allocator.deallocate(storage, 1);
        throw;
    }
    AdoptForm(storage, [](TForm* form) {
        T* object = static_cast<T*>(form);
        object->~T();
        std::allocator<T>().deallocate(object, 1);
    });
}

// Runs an event handler; an exception that escapes it goes to the default exception display,
// so none crosses Qt's event loop.
template <typename Handler> void Guarded(Handler&& handler) noexcept
{
    try {
        handler();
    } catch (...) {
        if (Application)
            Application->HandleException();
    }
}
