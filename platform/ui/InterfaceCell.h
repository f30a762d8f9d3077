#pragma once

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <cstdio>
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
    auto loaded = InterfaceFile::load(interfaceName, owner);
    if (auto cell = loaded.template first<Cell>()) {
        tell(CellOrigin::Loaded);
        return cell;
    }
    if (loaded)
        std::fprintf(stderr, "interface file \"%s\": no cell first\n", interfaceName.c_str());
    else
        std::fprintf(stderr, "%s\n", loaded.error().c_str());
    auto cell = View::create<Cell>(plainFrame);
    cell->setReuseIdentifier(identifier);
    tell(CellOrigin::Plain);
    return cell;
}

}  // namespace platform
