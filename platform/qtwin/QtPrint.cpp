/*
 * Runs Qt printing for the framework's print dialog, its print runs and its preview.
 * RunPrintDialog either drives the CPrintDialog with no user or shows a QPrintDialog. It then
 * writes the chosen file or printer and the copy count back into m_pd, and keeps the page layout
 * in m_layout. StartJob builds a QPrinter from those fields through ApplyTarget and wraps it in a
 * QtPrintJob, whose CQtPainterDC the view draws each page through. RunPreview renders through the
 * same job class inside a QPrintPreviewWidget's paintRequested, and ClosePreview accepts the
 * dialog that RunPreview keeps in m_previewDialog while it is modal.
 */
#include "platform/qtwin/QtPrint.h"

#include "platform/qtwin/QtBackend.h"
#include "platform/qtwin/QtDC.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmora::qtwin {

namespace {
// The explicit length means the conversion does not rely on a terminator in the CString buffer.
QString ToQ(const CString& s) { return QString::fromWCharArray(s.GetString(), s.GetLength()); }
CString FromQ(const QString& s) { return CString(s.toStdWString().c_str()); }

// One run on a printer whose painter is already active: page 1 starts with the painter, every
// further page with newPage.
class QtPrintJob : public CPrintJob {
 public:
  // ownsPrinter is true for the heap printer that StartJob makes, and false when the preview
  // widget hands in its own printer.
  QtPrintJob(QPrinter* printer, bool ownsPrinter) : m_printer(printer), m_owns(ownsPrinter) {}
  // The painter is ended before an owned printer is deleted, so it never outlives the device it
  // paints on.
  ~QtPrintJob() override {
    if (m_painter.isActive()) m_painter.end();
    if (m_owns) delete m_printer;
  }
  bool Begin() {
    if (!m_painter.begin(m_printer)) return false;
    // The DC's size is the printable rectangle in device pixels at the printer's resolution, with
    // the margins already taken off.
    const QRect r = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
    m_dc = std::make_unique<CQtPainterDC>(m_painter, r.width(), r.height(), m_printer->resolution());
    return true;
  }
  CDC* GetAttribDC() override { return m_dc.get(); }
  CDC* StartPage() override {
    if (!m_painter.isActive()) return nullptr;
    // Page 1 began when the painter began, so only later pages need newPage; a refused newPage
    // ends the run with null.
    if (m_pages > 0 && !m_printer->newPage()) return nullptr;
    // The save here and the restore in EndPage keep a pen, brush or transform set on one page from
    // carrying into the next.
    m_painter.save();
    return m_dc.get();
  }
  BOOL EndPage() override {
    if (!m_painter.isActive()) return FALSE;
    m_painter.restore();
    ++m_pages;
    return TRUE;
  }
  // FALSE when the painter never began or has already ended; otherwise it is the result of ending
  // it, which finishes the document.
  BOOL EndDoc() override { return m_painter.isActive() && m_painter.end(); }
  void AbortDoc() override {
    m_printer->abort();
    if (m_painter.isActive()) m_painter.end();
    // A PDF of an abandoned run would be a stray blank page: remove it.
    if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty())
      QFile::remove(m_printer->outputFileName());
  }

 private:
  QPrinter* m_printer;
  bool m_owns;
  QPainter m_painter;
  std::unique_ptr<CQtPainterDC> m_dc;
  int m_pages = 0;
};

// Picks the target in this order: an output file from the dialog, then a named printer, then the
// fallback PDF. With none of them the printer keeps Qt's default. A copy count below 1 becomes 1,
// so nCopies 0 prints once.
void ApplyTarget(QPrinter& printer, const AFX_PRINTDLG& pd, const std::wstring& fallbackPdf) {
  if (!pd.outputFile.IsEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(ToQ(pd.outputFile));
  } else if (!pd.printerName.IsEmpty()) {
    printer.setPrinterName(ToQ(pd.printerName));
  } else if (!fallbackPdf.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdWString(fallbackPdf));
  }
  printer.setCopyCount(pd.nCopies > 0 ? pd.nCopies : 1);
}
}  // namespace

CQtPrintBackend::CQtPrintBackend(QWidget* parent) : m_parent(parent) {}
CQtPrintBackend::~CQtPrintBackend() = default;

INT_PTR CQtPrintBackend::RunPrintDialog(CPrintDialog& dlg) {
  // Cleared first so that an end result from an earlier run is not read as this run's.
  dlg.ResetEndResult();
  if (m_unattended.enabled) {
    dlg.OnInitDialog();
    if (m_unattended.script) m_unattended.script(dlg);
    // The dialog is accepted only when the script has not already ended it, for example by
    // cancelling.
    if (!dlg.GetEndResult()) dlg.OnOK();
    return dlg.GetEndResult();
  }
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog qdlg(&printer, m_parent);
  qdlg.setWindowTitle(QStringLiteral("Print"));
  // The dialog offers no page range, so a run always covers the whole document.
  qdlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dlg.OnInitDialog();
  if (m_optionsPage)
    if (QWidget* page = m_optionsPage(dlg)) {
      qdlg.setOptionTabs({page});
      // A control of the page may end the dialog (Preview): close the platform dialog with it.
    }
  const int rc = RunModal(qdlg);
  // A control on the options page may already have ended the dialog, and its result wins over how
  // the Qt dialog closed.
  if (dlg.GetEndResult()) return dlg.GetEndResult();
  if (rc != QDialog::Accepted) {
    dlg.OnCancel();
    return IDCANCEL;
  }
  // A PDF choice comes back as the output file; any other choice comes back as the printer's name.
  if (printer.outputFormat() == QPrinter::PdfFormat)
    dlg.m_pd.outputFile = FromQ(printer.outputFileName());
  else
    dlg.m_pd.printerName = FromQ(printer.printerName());
  dlg.m_pd.nCopies = static_cast<WORD>(printer.copyCount());
  // Later StartJob and RunPreview calls print on this layout until the next accepted dialog
  // replaces it.
  m_layout = std::make_unique<QPageLayout>(printer.pageLayout());
  dlg.OnOK();
  return dlg.GetEndResult();
}

BOOL CQtPrintBackend::HasPrinter(const CString& printerName) {
  if (printerName.IsEmpty()) {
    // Unattended runs without a chosen printer go to their PDF file.
    if (m_unattended.enabled && !m_unattended.pdfPath.empty()) return TRUE;
    return !QPrinterInfo::defaultPrinterName().isEmpty();
  }
  // The name must match exactly one of the names Qt reports.
  return QPrinterInfo::availablePrinterNames().contains(ToQ(printerName));
}

std::unique_ptr<CPrintJob> CQtPrintBackend::StartJob(const AFX_PRINTDLG& pd, LPCWSTR docName) {
  // The job owns this printer. If Begin fails, destroying the job deletes the printer and null is
  // returned.
  auto* printer = new QPrinter(QPrinter::HighResolution);
  ApplyTarget(*printer, pd, m_unattended.enabled ? m_unattended.pdfPath : std::wstring());
  printer->setDocName(QString::fromWCharArray(docName ? docName : L""));
  if (m_layout) printer->setPageLayout(*m_layout);
  // This is set after the dialog's layout, so an unattended page size replaces the paper chosen in
  // the dialog.
  if (m_unattended.enabled && m_unattended.pageSizeId >= 0)
    printer->setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(m_unattended.pageSizeId)));
  auto job = std::make_unique<QtPrintJob>(printer, true);
  if (!job->Begin()) return nullptr;
  return job;
}

BOOL CQtPrintBackend::RunPreview(CPreviewView& preview) {
  QPrinter printer(QPrinter::HighResolution);
  if (m_layout) printer.setPageLayout(*m_layout);
  if (m_unattended.enabled) {
    // Render the pages as the preview widget would, on a printer of its own.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString());
    if (m_unattended.pageSizeId >= 0)
      printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(m_unattended.pageSizeId)));
    QPrintPreviewWidget widget(&printer);
    // Stays 0 unless the widget asked for the pages and Begin succeeded; otherwise it holds
    // RenderPages' count for previewScript.
    int pages = 0;
    QObject::connect(&widget, &QPrintPreviewWidget::paintRequested, [&](QPrinter* p) {
      // The widget owns p, so this job does not delete it.
      QtPrintJob job(p, false);
      if (job.Begin()) pages = preview.RenderPages(job);
    });
    widget.updatePreview();
    if (m_unattended.previewScript) m_unattended.previewScript(preview, pages);
    // The preview is ended even when the script left it open.
    if (!preview.IsClosed()) preview.ClosePreview();
    return TRUE;
  }
  QDialog dialog(m_parent);
  dialog.setWindowTitle(QStringLiteral("Print Preview"));
  // The layout, toolbar and widget are children of the dialog and are destroyed with it when this
  // function returns.
  auto* layout = new QVBoxLayout(&dialog);
  auto* bar = new QToolBar(&dialog);
  auto* widget = new QPrintPreviewWidget(&printer, &dialog);
  QObject::connect(widget, &QPrintPreviewWidget::paintRequested, [&](QPrinter* p) {
    QtPrintJob job(p, false);
    if (job.Begin()) preview.RenderPages(job);
  });
  // The preview toolbar's buttons are the preview view's commands.
  auto button = [&](const QString& text, UINT id) {
    // preview is captured by reference, and the actions fire only during RunModal below, inside
    // this call.
    QObject::connect(bar->addAction(text), &QAction::triggered,
                     [&preview, id] { preview.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); });
  };
  button(QStringLiteral("Print..."), AFX_ID_PREVIEW_PRINT);
  QAction* next = bar->addAction(QStringLiteral("Next Page"));
  QAction* prev = bar->addAction(QStringLiteral("Prev Page"));
  // Which sheet shows, of how many; the page buttons are live only where there is a page to go to.
  auto* where = new QLabel(bar);
  where->setObjectName(QStringLiteral("previewPage"));
  // Example: with 3 pages on page 3, the label reads "Page 3 of 3", Next is disabled and Prev is
  // enabled. With no pages, both buttons are disabled.
  auto showWhere = [widget, where, next, prev] {
    const int count = widget->pageCount(), page = widget->currentPage();
    where->setText(count > 0 ? QStringLiteral("Page %1 of %2").arg(page).arg(count) : QStringLiteral("No page"));
    next->setEnabled(page < count);
    prev->setEnabled(page > 1);
  };
  QObject::connect(next, &QAction::triggered, widget, [widget, showWhere] {
    widget->setCurrentPage(widget->currentPage() + 1);
    showWhere();
  });
  QObject::connect(prev, &QAction::triggered, widget, [widget, showWhere] {
    widget->setCurrentPage(widget->currentPage() - 1);
    showWhere();
  });
  // Each re-render, for example after a zoom or a change in page count, refreshes the label and
  // the buttons.
  QObject::connect(widget, &QPrintPreviewWidget::previewChanged, where, showWhere);
  QObject::connect(bar->addAction(QStringLiteral("Zoom In")), &QAction::triggered, widget,
                   [widget] { widget->zoomIn(); });
  QObject::connect(bar->addAction(QStringLiteral("Zoom Out")), &QAction::triggered, widget,
                   [widget] { widget->zoomOut(); });
  button(QStringLiteral("Close"), AFX_ID_PREVIEW_CLOSE);
  bar->addSeparator();
  bar->addWidget(where);
  layout->addWidget(bar);
  layout->addWidget(widget);
  dialog.resize(900, 700);
  // The run starts on its first sheet (every sheet of a run carries ink).
  widget->updatePreview();
  widget->setCurrentPage(1);
  showWhere();
  // Set only while the dialog is modal, so that ClosePreview can accept it.
  m_previewDialog = &dialog;
  RunModal(dialog);
  m_previewDialog = nullptr;
  // Closed by the window manager rather than a button: end the preview all the same.
  if (!preview.IsClosed()) preview.ClosePreview();
  return TRUE;
}

void CQtPrintBackend::ClosePreview(CPreviewView&) {
  // Does nothing outside a modal preview, including the unattended path, where no dialog exists.
  if (m_previewDialog) m_previewDialog->accept();
}

}  // namespace velmora::qtwin
