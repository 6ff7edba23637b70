#include "page_printer.h"

#include "shown_pdf.h"

#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QWebEngineView>

namespace orvika::browser {

PagePrinter::PagePrinter(QWebEngineView* view, PrintDialog dialog)
    : QObject(view)
    , m_view(view)
    , m_dialog(std::move(dialog))
{
    // Wherever the focus is inside the view, as for the other browser keys.
    new QShortcut(
        QKeySequence::Print, view, [this] { print(); }, Qt::WidgetWithChildrenShortcut);
    connect(view, &QWebEngineView::printRequested, this, &PagePrinter::print);
    connect(view, &QWebEngineView::printFinished, this, [this] { m_printer.reset(); });
}

PagePrinter::~PagePrinter() = default;

bool PagePrinter::askWithPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void PagePrinter::print()
{
    if (m_asking || m_printer || !m_dialog)
        return;
    m_asking = true;
    // The engine would print its PDF viewer, toolbar and thumbnails, rather than the document:
    // a PDF is printed from its own bytes, every page of it.
    QPointer<PagePrinter> self(this);
    fetchShownPdf(m_view->page(), [self](std::optional<QByteArray> pdf) {
        if (self)
            self->askAndPrint(std::move(pdf));
    });
}

void PagePrinter::askAndPrint(std::optional<QByteArray> pdf)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The dialog runs its own event loop, in which the view may go.
    QPointer<PagePrinter> self(this);
    const bool accepted = m_dialog(*printer, m_view->window());
    if (!self)
        return;
    m_asking = false;
    if (!accepted)
        return;
    if (pdf) {
        const bool printed = printPdf(*pdf, *printer);
        emit pdfPrinted(printed);
        return;
    }
    m_printer = std::move(printer);
    m_view->print(m_printer.get());
}

} // namespace orvika::browser
