#pragma once
// A statement over several links on PostgreSQL with the project's extension
// qelvan_gather (packaging/postgresql): the host server sends every branch
// server its piece at once through dblink and the outer statement reads
// what they sent back. Without the extension, the one statement goes as
// before through postgres_fdw, which reads the branches one after another.

#include <qelvan/session.h>

#include <string>
#include <string_view>
#include <vector>

namespace qelvan::db {

/// Answers one row, true when the session may call the extension's gather.
extern const char* const kGatherAvailableStatement;

/// `piece` (Oracle dialect, reading through one link) as the branch's own
/// server runs it: each remote object named as the branch names it
/// (NEW.XSVXSFP0@LNK1 reads NEW.XSVXSFP0), and the day conditions the
/// statements write, TRUNC(A.D)>=TO_DATE('2024-01-01','YYYY-MM-DD') and
/// <=, as plain comparisons of A.D that select the same rows without orafce
/// and can use an index on the column. Any other TRUNC or TO_DATE takes
/// PostgreSQL's own date and to_date, which give the same days.
std::string pieceForBranch(std::string_view piece);

/// The host's statement: `outerOnHost` (the outer statement already
/// rewritten for the host server) with QELVAN_PIECES read from
/// qelvan.gather. Throws DatabaseError for a column or link name that is
/// not a plain identifier, or pieces of one link twice.
std::string gatherStatement(const GatheredStatement& statement, const std::string& outerOnHost);

/// The links to open ahead of a statement, as the extension's prepare takes them.
std::string prepareStatement(const std::vector<std::string>& links);

/// The message for `serverMessage`, a failure of the host's gather: the
/// link and the companies its piece reads named in Chinese, the branch's
/// words after them (cut when longer than an error box shows, with where
/// the rest went). Empty when the message names no link.
std::string explainGatherFailure(const std::string& serverMessage, const GatheredStatement& statement);

} // namespace qelvan::db
