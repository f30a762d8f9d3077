#pragma once

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace platform {

// Where dequeueOrLoadCell() found its cell.
enum class CellOrigin { Reused, Loaded, Plain };

// A `Cell` for a table's row: one waiting in `table` under `identifier`;
// else the first object of the interface file `interfaceName` (owner:
// `owner`); else, the file missing, damaged or not starting with such a
// cell (said on standard error), a plain cell of `plainFrame` without
// outlets, reused under `identifier`. `origin`, when given, says which,
// for the set-up a new cell wants once.
template <class Cell>
std::shared_ptr<Cell> dequeueOrLoadCell(TableView& table, const std::string& identifier,
    const std::string& interfaceName, Responder* owner, const Rect& plainFrame, CellOrigin* origin = nullptr)
{
    auto tell = [origin](CellOrigin found) {
        if (origin)
            *origin = found;
    };
    if (auto reused = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(identifier))) {
        tell(CellOrigin::Reused);
        return reused;
    }
    if (auto cell = InterfaceFile::loadFirst<Cell>(
            interfaceName, owner, "interface file \"" + interfaceName + "\": no cell first")) {
        tell(CellOrigin::Loaded);
        return cell;
    }
    auto cell = View::create<Cell>(plainFrame);
    cell->setReuseIdentifier(identifier);
    tell(CellOrigin::Plain);
    return cell;
}

}  // namespace platform
