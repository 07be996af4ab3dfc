#pragma once

// The report's preview window: a top-level, non-modal window showing one generated page at a time,
// with paging, zoom, printing and closing. TQuickRep::Preview opens it and fills it page by page;
// it deletes itself when closed.

#include "platform/report/QRPageStore.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QScrollArea;
class TQRPageView;
class TQuickRep;

class TQRPreview : public QWidget {
    Q_OBJECT
public:
    explicit TQRPreview(TQuickRep* report);
    ~TQRPreview() override;

    int PageCount() const { return pages_.Count(); }
    // The page as it was generated, from 1.
    TQRPage Page(int number) const { return pages_.Page(number - 1); }
    // The page shown, from 1; 0 while there is none.
    int CurrentPage() const { return current_; }
    double Zoom() const { return zoom_; }
    // True while the report is still being generated into the window.
    bool Generating() const { return generating_; }
    // True once the window has been closed; it is deleted at the next turn of the event loop.
    bool Closed() const { return closed_; }
    // The printer that the print dialog starts from; set up from the report's settings.
    QPrinter& Printer();

    QAction* PrintAction() const { return print_; }

public slots:
    void ShowPage(int number);
    void FirstPage() { ShowPage(1); }
    void PreviousPage() { ShowPage(current_ - 1); }
    void NextPage() { ShowPage(current_ + 1); }
    void LastPage() { ShowPage(PageCount()); }
    void SetZoom(double zoom);
    void ZoomIn();
    void ZoomOut();
    void ZoomToWidth();
    void ZoomToPage();
    // The print dialog, then the report generated again straight onto the chosen printer (or PDF file).
    // Ignored while the report is being generated.
    void Print();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TQuickRep;
    enum class ZoomMode { Fixed, Width, Page };

    void AddPage(const TQRPage& page);
    void SetGenerating(bool generating);
    void ApplyZoomMode();
    void ShowZoom(double zoom);
    void UpdateControls();

    QPointer<TQuickRep> report_;
    TQRPageStore pages_;
    std::unique_ptr<QPrinter> printer_;
    int current_ = 0;
    double zoom_ = 1.0;
    ZoomMode zoomMode_ = ZoomMode::Fixed;
    bool generating_ = false;
    bool printing_ = false;
    bool closed_ = false;

    QScrollArea* scroll_ = nullptr;
    TQRPageView* view_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QAction* first_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
    QAction* print_ = nullptr;
};
