// The module's entry: one interactive run, from the errors queued at
// creation to the closing of the window.

#include <QApplication>

#include "platform/qt/ClipboardConnectionService.h"
#include "platform/qt/ErrorBox.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/HandlerRunner.h"
#include "platform/qt/ModuleContract.h"
#include "platform/qt/QtSession.h"
#include "platform/Application.h"
#include "platform/Arguments.h"
#include "platform/Form.h"

using namespace dulmo::qt;

extern "C" __attribute__((visibility("default"))) int dulmo_run_interactive_window(TApplication& app, TForm& form,
                                                                                    WindowHost& host) {
    QtSession session(ParamStr(0), host.qtPlatformName());
    HandlerRunner runner(app, form);
    FormWindow window(form, runner);
    window.onNativeWindow = [&host](unsigned long long id) { host.watchWindow(id); };
    window.onClosing = [&host] { host.windowClosing(); };
    ClipboardConnectionService clipboard(host, [&form, &host] {
        form.Close();
        // A window another client destroyed is gone already: only the loop
        // ends. Without the connection the clipboard cannot be served: the
        // run ends, closing whatever is open, an error box included.
        if (host.windowDestroyed())
            QCoreApplication::quit();
        else
            QApplication::closeAllWindows();
    });
    // What creation raised comes first, each in its box; then the window.
    showPendingErrors(app, nullptr);
    if (form.Closed() || clipboard.ended()) return 0;
    window.showAsForm();
    session.exec();
    return 0;
}
