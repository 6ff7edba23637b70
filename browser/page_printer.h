#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWebEngineView;
class QWidget;

namespace orvika::browser {

// Prints the page of one browser view, on Ctrl+P and when the page's own script asks
// (window.print()), through the platform's print dialog, which can also save it as a PDF. A
// PDF document in the engine's viewer is printed whole, page by page, not as the viewer shows.
class PagePrinter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PagePrinter)

public:
    // Asks, over `parent`, where and how to print, and sets the printer up; true to print.
    using PrintDialog = std::function<bool(QPrinter& printer, QWidget* parent)>;

    PagePrinter(QWebEngineView* view, PrintDialog dialog);
    ~PagePrinter() override;

    // The platform's own print dialog.
    static bool askWithPrintDialog(QPrinter& printer, QWidget* parent);

    // Asks, then prints; nothing while an earlier print is being asked about or under way.
    void print();

signals:
    // A PDF document was printed (or could not be).
    void pdfPrinted(bool ok);

private:
    void askAndPrint(std::optional<QByteArray> pdf);

    QWebEngineView* m_view;
    PrintDialog m_dialog;
    bool m_asking = false;
    // The printer the engine prints on, until it says it has finished.
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace orvika::browser
