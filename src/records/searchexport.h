#pragma once

#include "records/tableexport.h"

namespace store {
class StoreQuery;
}

namespace records {

class ResultModel;

// Makes `table` (its columns those of the grid, then the status) read the rows of the search
// `results` shows on a thread of its own: every key of the result (fetched first), the void
// and refund marks as the grid has them now, the rows read by their keys a block at a time
// through a connection of that thread's own. Leaves the table as it is and returns false where
// the store cannot be read apart (a data source): it is then read on the window's thread.
bool readSearchApart(ExportTable& table, store::StoreQuery& results, const ResultModel& model,
                     int statusColumn);

} // namespace records
