/*
 * Packs pages for keeping and rebuilds them on request. Add joins a page's texts into one block
 * and has LookOf find or add each element's look; Page reads the elements back in the same order,
 * which it must, as each text starts where the previous one ended. Looks are only appended, so
 * stored indices stay valid.
 */
#include "platform/report/QRPageStore.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

quint32 TQRPageStore::LookOf(const TQRElement& element)
{
    const auto matches = [&element](const Look& look) {
        // The resolve mask decides which attributes a painter takes from its device's font.
        return look.kind == element.kind && look.item == element.item && look.alignment == element.alignment
            && look.wordWrap == element.wordWrap && look.background == element.background && look.font == element.font
            && look.font.resolveMask() == element.font.resolveMask();
    };
    // Trying the item's latest look first mostly spares the search through all looks.
    const auto last = lastLookOfItem_.constFind(element.item);
    if (last != lastLookOfItem_.constEnd() && matches(looks_[*last]))
        return *last;
    auto found = std::find_if(looks_.begin(), looks_.end(), matches);
    if (found == looks_.end()) {
        looks_.push_back(
            { element.kind, element.item, element.font, element.alignment, element.wordWrap, element.background });
        // push_back may move the vector's storage, so the iterator is taken anew.
        found = looks_.end() - 1;
    }
    const auto index = static_cast<quint32>(found - looks_.begin());
    lastLookOfItem_.insert(element.item, index);
    return index;
}

void TQRPageStore::Add(const TQRPage& page)
{
    std::size_t textLength = 0;
    for (const TQRElement& element : page.elements)
        textLength += static_cast<std::size_t>(element.text.size());
    // Checked before anything is stored, because the text ends are 32-bit and would wrap.
    if (textLength > std::numeric_limits<quint32>::max())
        throw std::length_error("the texts of a report page are too long");

    StoredPage stored;
    stored.number = page.number;
    stored.size = page.size;
    stored.elements.reserve(page.elements.size());
    if (textLength > 0)
        stored.texts = std::make_unique_for_overwrite<char16_t[]>(textLength);
    // The texts "ab", "" and "cde" get the ends 2, 2 and 5, from which Page recovers the lengths
    // 2, 0 and 3.
    quint32 end = 0;
    for (const TQRElement& element : page.elements) {
        std::copy_n(element.text.utf16(), element.text.size(), stored.texts.get() + end);
        end += static_cast<quint32>(element.text.size());
        stored.elements.push_back({ element.rect, LookOf(element), end });
    }
    pages_.push_back(std::move(stored));
}

TQRPage TQRPageStore::Page(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("no such report page");
    const StoredPage& stored = pages_[static_cast<std::size_t>(index)];
    TQRPage page;
    page.number = stored.number;
    page.size = stored.size;
    page.elements.reserve(stored.elements.size());
    quint32 begin = 0;
    for (const StoredElement& element : stored.elements) {
        const Look& look = looks_[element.look];
        page.elements.push_back({ look.kind, look.item, element.rect,
            QString(reinterpret_cast<const QChar*>(stored.texts.get() + begin), element.textEnd - begin), look.font,
            look.alignment, look.wordWrap, look.background });
        begin = element.textEnd;
    }
    return page;
}
