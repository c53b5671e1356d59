// The module's entry: one interactive run, from the errors queued at
// creation to the closing of the window.

#include <QApplication>

#include "platform/qt/ClipboardConnectionService.h"
#include "platform/qt/ErrorBox.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/HandlerRunner.h"
#include "platform/qt/InteractiveWindow.h"
#include "platform/qt/QtSession.h"
#include "platform/Application.h"
#include "platform/Arguments.h"
#include "platform/Form.h"

using namespace dulmo::qt;

extern "C" __attribute__((visibility("default"))) int dulmo_run_interactive_window(TApplication& app, TForm& form,
                                                                                    InteractiveHost& host) {
    QtSession session(ParamStr(0));
    HandlerRunner runner(app, form);
    FormWindow window(form, runner);
    // Without its X connection the clipboard cannot be served: the run ends,
    // closing whatever is open, an error box included.
    ClipboardConnectionService clipboard(host, [&form] {
        form.Close();
        QApplication::closeAllWindows();
    });
    // What creation raised comes first, each in its box; then the window.
    showPendingErrors(app, nullptr);
    if (form.Closed() || clipboard.lost()) return 0;
    window.showAsForm();
    session.exec();
    return 0;
}
