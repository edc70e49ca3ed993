// The traverse lists: input and computed stations and links, kept in walking order.
#include "model/TraverseData.h"

#include <stdexcept>

namespace vm {

std::string ZeroControlLineText(const std::string& from, const std::string& to)
{
    return "Control stations " + from + " and " + to +
           " have the same coordinates: a control line of zero length has no azimuth";
}

std::int32_t TTraverseList::Append(std::unique_ptr<TTraverseItem> item)
{
    // FItems alone gives the list order; FOwned only keeps the items alive, so its order does not
    // matter.
    FItems.push_back(item.get());
    FOwned.push_back(std::move(item));
    return Count() - 1;
}

void TTraverseList::Insert(std::int32_t index, std::unique_ptr<TTraverseItem> item)
{
    // An index equal to Count is accepted and appends.
    if (index < 0 || index > Count())
        throw std::out_of_range("list index " + std::to_string(index) + " not in [0, " + std::to_string(Count()) + "]");
    if (!item)
        throw std::invalid_argument("no item to insert");
    // Room first, so that a failed allocation leaves the list as it was.
    FOwned.reserve(FOwned.size() + 1);
    FItems.insert(FItems.begin() + index, item.get());
    // Ownership goes to the end of FOwned whatever `index` is, because only FItems carries the
    // order.
    FOwned.push_back(std::move(item));
}

std::int32_t TTraverseList::AppendBorrowed(TTraverseItem* item)
{
    // The item is not owned here: its storage must stay in place as long as the list holds the
    // pointer.
    FItems.push_back(item);
    return Count() - 1;
}

void TInputList::AddAlternating(std::vector<TInputStation> stations, std::vector<TInputLink> links)
{
    // Three stations need two links, for example.
    if (stations.size() != links.size() + 1)
        throw std::invalid_argument("a traverse has one station more than lines");
    Reserve(static_cast<std::size_t>(Count()) + stations.size() + links.size());
    // The order is S0 L0 S1 L1 … Sn, which puts stations at even and links at odd indices.
    for (std::size_t k = 0; k < links.size(); ++k) {
        AppendBorrowed(&stations[k]);
        AppendBorrowed(&links[k]);
    }
    AppendBorrowed(&stations.back());
    // Moving a vector keeps its elements where they are.
    FStationBlocks.push_back(std::move(stations));
    // The pointers taken from `links` stay valid for the same reason.
    FLinkBlocks.push_back(std::move(links));
}

void TCalcList::ReserveItems(std::size_t stations, std::size_t links)
{
    // A new block is made only when the current one is full; a block with room left is kept even
    // if smaller than requested, and items past it are allocated one by one.
    if (FStations.used == FStations.size && stations > 0)
        FStations.Renew(stations);
    if (FLinks.used == FLinks.size && links > 0)
        FLinks.Renew(links);
    Reserve(static_cast<std::size_t>(Count()) + stations + links);
}

TCalcStation& TCalcList::NewStation()
{
    // The next default-constructed slot of the block is taken; the block owns it, so the list only
    // borrows it.
    if (FStations.used < FStations.size) {
        TCalcStation& s = FStations.items[FStations.used++];
        AppendBorrowed(&s);
        return s;
    }
    auto s = std::make_unique<TCalcStation>();
    // The reference is taken before the move, since the unique_ptr is empty afterwards.
    TCalcStation& ref = *s;
    AddStation(std::move(s));
    return ref;
}

TCalcLink& TCalcList::NewLink()
{
    if (FLinks.used < FLinks.size) {
        TCalcLink& l = FLinks.items[FLinks.used++];
        AppendBorrowed(&l);
        return l;
    }
    auto l = std::make_unique<TCalcLink>();
    TCalcLink& ref = *l;
    AddLink(std::move(l));
    return ref;
}

} // namespace vm
