#pragma once
// The traverse held in memory: stations and the lines (links) between them, alternating in one
// list, station first. Angles and azimuths are decimal degrees (azimuths clockwise from grid
// north); distances and coordinates are metres.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vm {

struct TCoordinate {
    double North = 0;
    double East = 0;
    double Elevation = 0; ///< neither typed nor computed: 0 from input to result
};

/// What an item is; kept in the item so the list's accessors need no dynamic_cast (the
/// computation reaches every item several times).
enum class TItemKind : std::uint8_t { InputStation, CalcStation, InputLink, CalcLink };

/// Common base so one list can own stations and links.
class TTraverseItem {
  public:
    virtual ~TTraverseItem() = default;
    TItemKind Kind() const { return FKind; }

  protected:
    explicit TTraverseItem(TItemKind kind) : FKind(kind) {}
    TTraverseItem(const TTraverseItem&) = default;
    /// Assigning a station's fields onto a result station keeps the target's kind.
    TTraverseItem& operator=(const TTraverseItem&) { return *this; }
    void SetKind(TItemKind kind) { FKind = kind; }

  private:
    TItemKind FKind;
};

/// One station as entered.
class TInputStation : public TTraverseItem {
  public:
    TInputStation() : TTraverseItem(TItemKind::InputStation) {}
    static bool IsKind(TItemKind k) { return k == TItemKind::InputStation || k == TItemKind::CalcStation; }

    // The flags come first: they share the word after the kind, which keeps long lists small.
    bool FFUsedCoor = false;        ///< its coordinate starts or ends the traverse
    bool FFFixedCoordinate = false; ///< has a control coordinate
    bool FFShowHozAng = false;      ///< the row shows the angle fields
    bool FFShowCoor = false;        ///< the row shows the coordinate fields
    std::string FszStationName;     ///< UTF-8
    double FdObsHozAngle = 0;       ///< clockwise from the back line to the forward line, degrees
    TCoordinate FFixedCoord;        ///< the control coordinate; a NaN North or East is a cell left empty
};

/// A station of the result.
class TCalcStation : public TInputStation {
  public:
    TCalcStation() { SetKind(TItemKind::CalcStation); }
    static bool IsKind(TItemKind k) { return k == TItemKind::CalcStation; }

    double FdCorrAng = 0;   ///< angle correction, degrees
    double FdAdjHozAng = 0; ///< adjusted angle, degrees
    TCoordinate FAdjCoord;  ///< adjusted coordinate
};

/// One line between two consecutive stations, as entered.
class TInputLink : public TTraverseItem {
  public:
    TInputLink() : TTraverseItem(TItemKind::InputLink) {}
    static bool IsKind(TItemKind k) { return k == TItemKind::InputLink || k == TItemKind::CalcLink; }

    // The flags come first: they share the word after the kind, which keeps long lists small.
    bool FFFixedAzimuth = false;
    bool FFShowAzimuth = false;
    bool FFShowHozDist = false;
    bool FFUseHozDist = false;      ///< the distance is an observation the traverse uses
    bool FFHaveObsHozDist = false;  ///< a distance belongs to this line (typed, or from two controls)
    double FdObsHozDist = 0;        ///< metres; between two control stations, derived from them
    double FdFixedAzimuth = 0;      ///< degrees
    std::string FszPrevStationName; ///< the station the line starts at
    std::string FszNextStationName; ///< the station the line ends at
};

/// A line of the result.
class TCalcLink : public TInputLink {
  public:
    TCalcLink() { SetKind(TItemKind::CalcLink); }
    static bool IsKind(TItemKind k) { return k == TItemKind::CalcLink; }

    double FdAdjAzi = 0;      ///< degrees
    double FdScaleFactor = 0; ///< the line's own factor; no step writes it (the run has one factor)
    double FdGridDist = 0;    ///< metres, UTM runs only
    double FdCalcDist = 0;    ///< grid distance on the UTM grid, else the observed one
    double FdLat = 0;
    double FdDep = 0;
    double FdCorrLat = 0;
    double FdCorrDep = 0;
    bool FFShowLatDep = false;
    bool FFShowGridDist = false;
};

enum TTraverseType : std::int32_t { ttClosed = 0, ttSideShot = 1 };

/// Why two control stations on the same coordinates are refused: the line between them has no
/// azimuth. Worded once for the input analysis and the computation.
std::string ZeroControlLineText(const std::string& from, const std::string& to);

using TLongintArray = std::vector<std::int32_t>;
using TDoubleArray = std::vector<double>;

/// An owning list of traverse items. Stations stand at even, links at odd indices.
class TTraverseList {
  public:
    TTraverseList() = default;
    TTraverseList(const TTraverseList&) = delete;
    TTraverseList& operator=(const TTraverseList&) = delete;

    std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
    TTraverseItem* Items(std::int32_t index) const { return FItems.at(static_cast<std::size_t>(index)); }
    void Reserve(std::size_t n) { FItems.reserve(n); }

    /// The item at `index` as a T, or nullptr when it is of another class.
    template <class T> T* As(std::int32_t index) const
    {
        TTraverseItem* item = Items(index);
        return item && T::IsKind(item->Kind()) ? static_cast<T*>(item) : nullptr;
    }

  protected:
    std::int32_t Append(std::unique_ptr<TTraverseItem> item);
    /// Inserts before `index`, at the end when it equals Count; the list owns the item. Throws
    /// std::out_of_range outside [0, Count] and std::invalid_argument for no item, leaving the
    /// list as it was.
    void Insert(std::int32_t index, std::unique_ptr<TTraverseItem> item);
    /// Appends an item whose storage the derived list owns.
    std::int32_t AppendBorrowed(TTraverseItem* item);

  private:
    std::vector<TTraverseItem*> FItems;                 ///< in list order
    std::vector<std::unique_ptr<TTraverseItem>> FOwned; ///< items handed over one by one
};

class TInputList : public TTraverseList {
  public:
    /// Appends `stations` and `links` alternately, station first (one more station than
    /// links); the list keeps the two blocks, so a long traverse costs two allocations.
    void AddAlternating(std::vector<TInputStation> stations, std::vector<TInputLink> links);
    std::int32_t AddStation(std::unique_ptr<TInputStation> station) { return Append(std::move(station)); }
    std::int32_t AddLink(std::unique_ptr<TInputLink> link) { return Append(std::move(link)); }
    /// Insert before the item at `index` (at the end when it equals Count); see Insert.
    void InsertStation(std::int32_t index, std::unique_ptr<TInputStation> station)
    {
        Insert(index, std::move(station));
    }
    void InsertLink(std::int32_t index, std::unique_ptr<TInputLink> link) { Insert(index, std::move(link)); }

  private:
    std::vector<std::vector<TInputStation>> FStationBlocks;
    std::vector<std::vector<TInputLink>> FLinkBlocks;
};

class TCalcList : public TTraverseList {
  public:
    std::int32_t AddStation(std::unique_ptr<TCalcStation> station) { return Append(std::move(station)); }
    std::int32_t AddLink(std::unique_ptr<TCalcLink> link) { return Append(std::move(link)); }
    TCalcStation* Station(std::int32_t index) const { return As<TCalcStation>(index); }
    TCalcLink* Link(std::int32_t index) const { return As<TCalcLink>(index); }

    /// Makes room for that many stations and links in two blocks of the list's own, so that a
    /// result list of many thousand items costs two allocations instead of one per item.
    void ReserveItems(std::size_t stations, std::size_t links);
    /// Appends a new station or link with every field at its default, in the reserved blocks
    /// while they last.
    TCalcStation& NewStation();
    TCalcLink& NewLink();

  private:
    template <class T> struct TBlock {
        std::vector<std::unique_ptr<T[]>> filled; ///< earlier blocks: their items stay in the list
        std::unique_ptr<T[]> items;
        std::size_t size = 0, used = 0;

        void Renew(std::size_t n)
        {
            if (items)
                filled.push_back(std::move(items));
            items = std::make_unique<T[]>(n);
            size = n;
            used = 0;
        }
    };
    TBlock<TCalcStation> FStations;
    TBlock<TCalcLink> FLinks;
};

} // namespace vm
