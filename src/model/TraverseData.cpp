#include "TraverseData.h"

#include <stdexcept>

namespace vm {

std::int32_t TTraverseList::Append(std::unique_ptr<TTraverseItem> item)
{
    FItems.push_back(std::move(item));
    return Count() - 1;
}

void TTraverseList::Insert(std::int32_t index, std::unique_ptr<TTraverseItem> item)
{
    if (index < 0 || index > Count())
        throw std::out_of_range("list index " + std::to_string(index) + " not in [0, " +
                                std::to_string(Count()) + "]");
    FItems.insert(FItems.begin() + index, std::move(item));
}

} // namespace vm
