#pragma once

// Generated pages kept compactly, for a window that holds every page of a report while it is open.
// What an item's elements have in common (kind, item, font, alignment, wrapping, background) is kept once
// for the whole store as a look; an element keeps its box, the number of its look and the end of its
// text, and a page keeps the texts of its elements one after another in one block.

#include "platform/report/QRPages.h"

#include <QHash>

#include <deque>
#include <memory>
#include <vector>

class TQRPageStore {
public:
    void Add(const TQRPage& page);
    int Count() const { return static_cast<int>(pages_.size()); }
    // The page at `index` (from 0) as it was added, its elements in drawing order; std::out_of_range when
    // there is no such page.
    TQRPage Page(int index) const;

private:
    struct Look {
        TQRElement::Kind kind;
        QString item;
        QFont font;
        Qt::Alignment alignment;
        bool wordWrap;
        QColor background;
    };
    struct StoredElement {
        QRectF rect;
        quint32 look;
        quint32 textEnd; // where the element's text ends in its page's block; it begins where the last one ended
    };
    struct StoredPage {
        int number = 0;
        QSizeF size;
        std::vector<StoredElement> elements;
        std::unique_ptr<char16_t[]> texts;
    };

    quint32 LookOf(const TQRElement& element);

    std::vector<Look> looks_;
    QHash<QString, quint32> lastLookOfItem_; // an item's elements mostly look alike
    std::deque<StoredPage> pages_;
};
