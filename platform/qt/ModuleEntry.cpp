// The module's entry: one interactive run, from the errors queued at
// creation to the closing of the window.

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "platform/qt/ClipboardConnectionService.h"
#include "platform/qt/ErrorBox.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/HandlerRunner.h"
#include "platform/posix/ModuleContract.h"
#include "platform/qt/QtSession.h"
#include "platform/qt/ToolkitMessages.h"
#include "platform/Application.h"
#include "platform/Arguments.h"
#include "platform/Form.h"

using namespace dulmo::qt;

namespace {

// The text's bytes as they are, in the types our own sources offer. Qt
// writes a type's data unchanged, but for "text/plain", which it encodes
// again from the text as UTF-8: the same bytes only when they are UTF-8, so
// only then is that type offered (as STRING is offered only when the text
// converts to ISO 8859-1 without loss). Every type offered is exact.
bool setToolkitClipboardText(const std::string& text) {
    auto* data = new QMimeData;
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    for (const char* type : {"text/plain;charset=utf-8", "UTF8_STRING", "TEXT"})
        data->setData(QString::fromLatin1(type), bytes);
    if (QString::fromUtf8(bytes).toUtf8() == bytes) data->setData(QStringLiteral("text/plain"), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int dulmo_run_interactive_window(TApplication& app, TForm& form,
                                                                                    WindowHost& host) {
    ToolkitMessages toolkitMessages(host);
    QtSession session(ParamStr(0), host.qtPlatformName());
    HandlerRunner runner(app, form);
    FormWindow window(form, runner);
    window.onNativeWindow = [&host](unsigned long long id) { host.watchWindow(id); };
    window.onClosing = [&host] { host.windowClosing(); };
    host.lendToolkitClipboard(setToolkitClipboardText);
    ClipboardConnectionService clipboard(host, [&form, &host] {
        form.Close();
        // A window another client destroyed is gone already: only the loop
        // ends. Without the connection the clipboard cannot be served, and a
        // signal asks the run to end: either way the run ends, closing
        // whatever is open, an error box included.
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
