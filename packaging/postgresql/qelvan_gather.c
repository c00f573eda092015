/*
 * qelvan_gather 1.1: a statement over many database links, every branch
 * connected and asked at once.
 *
 * The module owns its connections (one per link and role, kept for the
 * session) because a connection is only worth keeping if the next
 * statement can hand it to libpq's asynchronous calls: dblink connects one
 * branch after another and cannot be woken by a cancel while it connects.
 * Here every connect, send and read of a statement is driven from one wait
 * on all the branches' sockets and the backend's latch, so 取消 (a query
 * cancel), the host's shutdown and the deadlines are noticed at once
 * whatever the branches do.
 *
 * Connection parameters are the foreign server's and the caller's own user
 * mapping's, as postgres_fdw and dblink take them; the same password rules
 * as dblink apply to a caller who is not a superuser.
 */
#include "postgres.h"

#include "access/htup_details.h"
#include "catalog/pg_type.h"
#include "commands/defrem.h"
#include "common/string.h"
#include "foreign/foreign.h"
#include "funcapi.h"
#include "libpq-fe.h"
#include "mb/pg_wchar.h"
#include "miscadmin.h"
#include "nodes/pg_list.h"
#include "storage/latch.h"
#include "utils/acl.h"
#include "utils/array.h"
#include "utils/builtins.h"
#include "utils/datetime.h"
#include "utils/guc.h"
#include "utils/memutils.h"
#include "utils/timestamp.h"
#include "utils/tuplestore.h"
#include "utils/wait_event.h"

PG_MODULE_MAGIC;

PG_FUNCTION_INFO_V1(qelvan_gather);
PG_FUNCTION_INFO_V1(qelvan_prepare);
PG_FUNCTION_INFO_V1(qelvan_connections);

#define DEFAULT_BRANCH_TIMEOUT_US (30 * USECS_PER_SEC)

/* A session's connection to one link for one role. */
typedef struct Kept
{
	char		link[NAMEDATALEN];	/* lower case, the foreign server's name */
	Oid			userid;
	uint32		options_hash;	/* of the parameters it was opened with */
	PGconn	   *conn;
	struct Kept *next;
} Kept;

static Kept *kept = NULL;

typedef enum PieceState
{
	PIECE_CONNECTING,
	PIECE_SENDING,
	PIECE_READING,
	PIECE_DONE
} PieceState;

typedef struct Piece
{
	char		link[NAMEDATALEN];	/* the foreign server's name */
	char		shown[NAMEDATALEN];	/* the link as messages name it */
	const char *statement;		/* NULL: only connect (prepare) */
	const char **keywords;
	const char **values;
	uint32		options_hash;
	TimestampTz connect_limit_us;	/* 0: none of its own */
	bool		password_required;

	PGconn	   *conn;
	bool		reused;			/* kept from an earlier statement */
	bool		retried;
	PieceState	state;
	PostgresPollingStatusType polling;
	TimestampTz since;
	bool		failed;			/* the branch answered with an error */
	bool		connection_lost;
	char	   *sqlstate;
	char	   *message;
	char	   *detail;
	char	   *hint;
} Piece;

static char *
lower_name(const char *name)
{
	char	   *lower = pstrdup(name);

	for (char *c = lower; *c; ++c)
		if (*c >= 'A' && *c <= 'Z')
			*c += 'a' - 'A';
	return lower;
}

static void
check_link_name(const char *link)
{
	const char *c = link;

	if (!((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || *c == '_'))
		goto bad;
	for (; *c; ++c)
		if (!((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_' || *c == '$'))
			goto bad;
	if (strlen(link) < NAMEDATALEN)
		return;
bad:
	ereport(ERROR,
			(errcode(ERRCODE_INVALID_NAME),
			 errmsg("qelvan_gather: link %s: not a plain identifier", link)));
}

/*
 * Whether `keyword` is a libpq connection option the module passes on: not
 * the ones it sets itself, not replication, not the debug ones.
 */
static bool
passed_on(const char *keyword, PQconninfoOption *known)
{
	if (strcmp(keyword, "client_encoding") == 0 || strcmp(keyword, "replication") == 0 ||
		strcmp(keyword, "fallback_application_name") == 0)
		return false;
	for (PQconninfoOption *o = known; o->keyword; ++o)
		if (strcmp(o->keyword, keyword) == 0)
			return strchr(o->dispchar, 'D') == NULL;
	return false;
}

static uint32
hash_text(uint32 h, const char *text)
{
	for (const unsigned char *c = (const unsigned char *) text; *c; ++c)
		h = (h ^ *c) * 16777619u;
	return (h ^ 0xff) * 16777619u;
}

/*
 * The piece's connection parameters from link's foreign server and the
 * caller's user mapping. Errors name the link and say nothing about the
 * other branches: no connection is in flight yet.
 */
static void
describe_connection(Piece *piece, PQconninfoOption *known)
{
	ForeignServer *server;
	UserMapping *mapping;
	List	   *options;
	ListCell   *cell;
	int			n = 0;
	bool		has_password = false;
	Oid			userid = GetUserId();
	MemoryContext context = CurrentMemoryContext;

	server = GetForeignServerByName(piece->link, true);
	if (server == NULL)
		ereport(ERROR,
				(errcode(ERRCODE_SQLCLIENT_UNABLE_TO_ESTABLISH_SQLCONNECTION),
				 errmsg("qelvan_gather: link %s: could not establish connection", piece->shown),
				 errdetail("no foreign server \"%s\"", piece->link)));
	if (pg_foreign_server_aclcheck(server->serverid, userid, ACL_USAGE) != ACLCHECK_OK)
		ereport(ERROR,
				(errcode(ERRCODE_INSUFFICIENT_PRIVILEGE),
				 errmsg("qelvan_gather: link %s: permission denied for foreign server %s", piece->shown, server->servername)));

	PG_TRY();
	{
		mapping = GetUserMapping(userid, server->serverid);
	}
	PG_CATCH();
	{
		ErrorData  *error;

		MemoryContextSwitchTo(context);
		error = CopyErrorData();
		FlushErrorState();
		error->message = psprintf("qelvan_gather: link %s: %s", piece->shown, error->message);
		ReThrowError(error);
	}
	PG_END_TRY();

	options = list_concat(list_copy(server->options), mapping->options);
	piece->keywords = palloc0(sizeof(char *) * (list_length(options) + 3));
	piece->values = palloc0(sizeof(char *) * (list_length(options) + 3));
	piece->password_required = true;
	piece->options_hash = 2166136261u;
	foreach(cell, options)
	{
		DefElem    *option = (DefElem *) lfirst(cell);
		const char *value = defGetString(option);

		if (strcmp(option->defname, "password_required") == 0)
			piece->password_required = defGetBoolean(option);
		if (!passed_on(option->defname, known))
			continue;
		if (strcmp(option->defname, "password") == 0 && value[0] != '\0')
			has_password = true;
		if (strcmp(option->defname, "connect_timeout") == 0)
		{
			int			seconds = atoi(value);

			/* As libpq reads it: below 2 s is 2 s, 0 or less none. */
			if (seconds > 0)
				piece->connect_limit_us = (TimestampTz) Max(seconds, 2) * USECS_PER_SEC;
		}
		piece->keywords[n] = option->defname;
		piece->values[n] = value;
		piece->options_hash = hash_text(hash_text(piece->options_hash, option->defname), value);
		++n;
	}
	piece->keywords[n] = "fallback_application_name";
	piece->values[n++] = "qelvan_gather";
	piece->keywords[n] = "client_encoding";
	piece->values[n++] = GetDatabaseEncodingName();
	piece->keywords[n] = NULL;
	piece->values[n] = NULL;

	/*
	 * A caller who is not a superuser must not reach a branch on the host
	 * server's own credentials (its operating system user, a .pgpass file):
	 * dblink's and postgres_fdw's rule.
	 */
	if (!superuser_arg(userid) && piece->password_required && !has_password)
		ereport(ERROR,
				(errcode(ERRCODE_S_R_E_PROHIBITED_SQL_STATEMENT_ATTEMPTED),
				 errmsg("qelvan_gather: link %s: could not establish connection", piece->shown),
				 errdetail("password is required: a non-superuser must give a password in the user mapping")));
	if (superuser_arg(userid))
		piece->password_required = false;
}

static Kept *
find_kept(const char *link, Oid userid)
{
	for (Kept *k = kept; k; k = k->next)
		if (k->userid == userid && strcmp(k->link, link) == 0)
			return k;
	return NULL;
}

static void
forget(Piece *piece)
{
	Kept	  **k = &kept;

	if (piece->conn == NULL)
		return;
	while (*k)
	{
		if ((*k)->conn == piece->conn)
		{
			Kept	   *gone = *k;

			*k = gone->next;
			pfree(gone);
			break;
		}
		k = &(*k)->next;
	}
	PQfinish(piece->conn);
	piece->conn = NULL;
}

static void
keep(Piece *piece)
{
	Kept	   *k = find_kept(piece->link, GetUserId());

	if (k && k->conn == piece->conn)
		return;
	if (k == NULL)
	{
		k = MemoryContextAllocZero(TopMemoryContext, sizeof(Kept));
		strlcpy(k->link, piece->link, NAMEDATALEN);
		k->userid = GetUserId();
		k->next = kept;
		kept = k;
	}
	k->conn = piece->conn;
	k->options_hash = piece->options_hash;
}

static void
send_piece(Piece *piece)
{
	if (piece->statement == NULL)
	{
		piece->state = PIECE_DONE;
		return;
	}
	/* The extended protocol: one statement, never a list of them. */
	if (!PQsendQueryParams(piece->conn, piece->statement, 0, NULL, NULL, NULL, NULL, 0))
	{
		piece->connection_lost = true;
		piece->message = pstrdup(PQerrorMessage(piece->conn));
		return;
	}
	piece->state = PIECE_SENDING;
	piece->since = GetCurrentTimestamp();
}

static void
start_connect(Piece *piece)
{
	piece->conn = PQconnectStartParams(piece->keywords, piece->values, false);
	piece->reused = false;
	piece->since = GetCurrentTimestamp();
	piece->state = PIECE_CONNECTING;
	piece->polling = PGRES_POLLING_WRITING;
	if (piece->conn == NULL)
		ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory")));
	keep(piece);
	if (PQstatus(piece->conn) == CONNECTION_BAD)
		piece->polling = PGRES_POLLING_FAILED;
}

/* Whether a failure of `piece` is its connection's, not its statement's. */
static bool
lost(const Piece *piece)
{
	if (piece->connection_lost || (piece->conn && PQstatus(piece->conn) == CONNECTION_BAD))
		return true;
	return piece->sqlstate && (strncmp(piece->sqlstate, "08", 2) == 0 || strncmp(piece->sqlstate, "57P0", 4) == 0);
}

/*
 * A connection kept from an earlier statement that the branch has ended
 * since: the piece once more on a new one.
 */
static bool
retry_on_new_connection(Piece *piece)
{
	if (!piece->reused || piece->retried || !lost(piece))
		return false;
	piece->retried = true;
	forget(piece);
	piece->failed = piece->connection_lost = false;
	piece->sqlstate = piece->message = piece->detail = piece->hint = NULL;
	start_connect(piece);
	return true;
}

static void
record_error(Piece *piece, PGresult *result)
{
	const char *sqlstate = PQresultErrorField(result, PG_DIAG_SQLSTATE);
	const char *primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
	const char *detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL);
	const char *hint = PQresultErrorField(result, PG_DIAG_MESSAGE_HINT);

	if (piece->failed)
		return;
	piece->failed = true;
	piece->sqlstate = sqlstate ? pstrdup(sqlstate) : NULL;
	piece->message = pstrdup(primary ? primary : PQresultErrorMessage(result));
	piece->detail = detail ? pstrdup(detail) : NULL;
	piece->hint = hint ? pstrdup(hint) : NULL;
	if (sqlstate == NULL)
		piece->connection_lost = true;
}

/*
 * Rows of one result into the statement's store. The strings go through
 * the column types' input functions, as dblink reads them: numeric stays
 * exact to the cent.
 */
static void
store_rows(Piece *piece, PGresult *result, AttInMetadata *meta, Tuplestorestate *store, MemoryContext rows)
{
	int			fields = PQnfields(result);
	int			n = PQntuples(result);
	MemoryContext old;
	char	  **values;

	if (fields != meta->tupdesc->natts)
		ereport(ERROR,
				(errcode(ERRCODE_DATATYPE_MISMATCH),
				 errmsg("qelvan_gather: link %s: the piece gives %d columns, the statement reads %d",
						piece->shown, fields, meta->tupdesc->natts)));
	/* One array for every row; each row's tuple is freed once stored. */
	values = palloc(sizeof(char *) * Max(fields, 1));
	old = MemoryContextSwitchTo(rows);
	for (int row = 0; row < n; ++row)
	{
		for (int f = 0; f < fields; ++f)
			values[f] = PQgetisnull(result, row, f) ? NULL : PQgetvalue(result, row, f);
		tuplestore_puttuple(store, BuildTupleFromCStrings(meta, values));
		MemoryContextReset(rows);
	}
	MemoryContextSwitchTo(old);
	pfree(values);
}

/* Reads what the piece's connection has without waiting. */
static void
read_piece(Piece *piece, AttInMetadata *meta, Tuplestorestate *store, MemoryContext rows)
{
	if (!PQconsumeInput(piece->conn))
	{
		piece->connection_lost = true;
		if (!piece->failed)
		{
			piece->failed = true;
			piece->message = pstrdup(PQerrorMessage(piece->conn));
		}
		return;
	}
	while (!PQisBusy(piece->conn))
	{
		PGresult   *result = PQgetResult(piece->conn);

		if (result == NULL)
		{
			piece->state = PIECE_DONE;
			return;
		}
		PG_TRY();
		{
			switch (PQresultStatus(result))
			{
				case PGRES_TUPLES_OK:
					if (!piece->failed)
						store_rows(piece, result, meta, store, rows);
					break;
				case PGRES_COMMAND_OK:
					break;
				default:
					record_error(piece, result);
					break;
			}
		}
		PG_FINALLY();
		{
			PQclear(result);
		}
		PG_END_TRY();
		if (piece->failed && PQstatus(piece->conn) == CONNECTION_BAD)
		{
			piece->connection_lost = true;
			return;
		}
	}
}

/*
 * After a failure or a cancel: the session's connections as the next
 * statement wants them. What has answered is read to its end; what is
 * still connecting, sending or busy is closed (the branch ends its
 * statement when it notices, client_connection_check_interval). Never
 * waits and never throws.
 */
static void
leave_ready(Piece *pieces, int n)
{
	for (int i = 0; i < n; ++i)
	{
		Piece	   *piece = &pieces[i];
		bool		idle = false;

		if (piece->conn == NULL)
			continue;
		if (piece->state == PIECE_DONE || piece->state == PIECE_READING)
		{
			if (PQstatus(piece->conn) == CONNECTION_OK && PQconsumeInput(piece->conn))
			{
				while (!PQisBusy(piece->conn))
				{
					PGresult   *result = PQgetResult(piece->conn);

					if (result == NULL)
					{
						idle = true;
						break;
					}
					PQclear(result);
				}
			}
		}
		if (!idle || PQstatus(piece->conn) != CONNECTION_OK || PQtransactionStatus(piece->conn) != PQTRANS_IDLE)
			forget(piece);
	}
}

/* Microseconds: qelvan.branch_timeout, an interval (the DBA's setting). */
static TimestampTz
branch_timeout(const char **shown)
{
	const char *setting = GetConfigOption("qelvan.branch_timeout", true, false);
	Interval   *interval;
	TimestampTz us;

	if (setting == NULL || setting[0] == '\0')
	{
		*shown = "30 s";
		return DEFAULT_BRANCH_TIMEOUT_US;
	}
	*shown = setting;
	interval = DatumGetIntervalP(DirectFunctionCall3(interval_in, CStringGetDatum(setting),
													 ObjectIdGetDatum(InvalidOid), Int32GetDatum(-1)));
	us = interval->time + (TimestampTz) interval->day * USECS_PER_DAY +
		(TimestampTz) interval->month * DAYS_PER_MONTH * USECS_PER_DAY;
	return us > 0 ? us : DEFAULT_BRANCH_TIMEOUT_US;
}

static void
raise_piece_error(Piece *piece)
{
	int			code = ERRCODE_CONNECTION_FAILURE;

	if (piece->sqlstate && strlen(piece->sqlstate) == 5)
		code = MAKE_SQLSTATE(piece->sqlstate[0], piece->sqlstate[1], piece->sqlstate[2],
							 piece->sqlstate[3], piece->sqlstate[4]);
	pg_strip_crlf(piece->message);
	ereport(ERROR,
			(errcode(code),
			 errmsg("qelvan_gather: link %s: %s", piece->shown, piece->message),
			 piece->detail ? errdetail_internal("%s", piece->detail) : 0,
			 piece->hint ? errhint("%s", piece->hint) : 0));
}

/*
 * A connect that failed: the statement fails naming the link, or for
 * prepare (`tolerant`) the link is left for the statement that needs it.
 */
static void
connect_failed(Piece *piece, const char *reason, bool tolerant)
{
	char	   *detail = pstrdup(reason);

	if (tolerant)
	{
		forget(piece);
		piece->state = PIECE_DONE;
		return;
	}

	pg_strip_crlf(detail);
	ereport(ERROR,
			(errcode(ERRCODE_SQLCLIENT_UNABLE_TO_ESTABLISH_SQLCONNECTION),
			 errmsg("qelvan_gather: link %s: could not establish connection", piece->shown),
			 errdetail_internal("%s", detail)));
}

/* One step of a connect whose socket is ready. */
static void
advance_connect(Piece *piece, bool tolerant)
{
	piece->polling = PQconnectPoll(piece->conn);
	if (piece->polling == PGRES_POLLING_FAILED)
	{
		connect_failed(piece, PQerrorMessage(piece->conn), tolerant);
		return;
	}
	if (piece->polling != PGRES_POLLING_OK)
		return;
	if (piece->password_required && !PQconnectionUsedPassword(piece->conn))
	{
		connect_failed(piece, "password is required: the branch's server did not ask for the user mapping's password",
					   tolerant);
		return;
	}
	PQsetnonblocking(piece->conn, 1);
	send_piece(piece);
}

/* Sends what is left of the piece; then it waits for the answer. */
static void
advance_send(Piece *piece)
{
	int			flushed = PQflush(piece->conn);

	if (flushed < 0)
	{
		piece->connection_lost = piece->failed = true;
		piece->message = pstrdup(PQerrorMessage(piece->conn));
	}
	else if (flushed == 0)
		piece->state = PIECE_READING;
}

/*
 * Runs every piece to its end. Connects, sends and reads all at once; any
 * failure, the deadline or a cancel throws after leave_ready.
 */
static void
run_pieces(Piece *pieces, int n, AttInMetadata *meta, Tuplestorestate *store, bool tolerant)
{
	const char *timeout_shown;
	TimestampTz timeout = branch_timeout(&timeout_shown);
	MemoryContext rows = AllocSetContextCreate(CurrentMemoryContext, "qelvan_gather rows", ALLOCSET_DEFAULT_SIZES);
	WaitEvent  *occurred = palloc(sizeof(WaitEvent) * (n + 2));

	PG_TRY();
	{
		Oid			userid = GetUserId();

		/* Every branch its piece on a kept connection, or a connect begun. */
		for (int i = 0; i < n; ++i)
		{
			Piece	   *piece = &pieces[i];
			Kept	   *k = find_kept(piece->link, userid);

			if (k && (k->options_hash != piece->options_hash || PQstatus(k->conn) != CONNECTION_OK ||
					  PQtransactionStatus(k->conn) != PQTRANS_IDLE))
			{
				piece->conn = k->conn;
				forget(piece);
				k = NULL;
			}
			if (k)
			{
				piece->conn = k->conn;
				piece->reused = true;
				send_piece(piece);
				if (piece->connection_lost)
					retry_on_new_connection(piece);
			}
			else
				start_connect(piece);
			if (piece->state == PIECE_CONNECTING && piece->polling == PGRES_POLLING_FAILED)
				connect_failed(piece, PQerrorMessage(piece->conn), tolerant);
		}

		for (;;)
		{
			TimestampTz now;
			TimestampTz first_limit = 0;
			Piece	   *late = NULL;
			int			waiting = 0;
			int			ready;
			long		wait_ms;
			WaitEventSet *set;

			CHECK_FOR_INTERRUPTS();

			for (int i = 0; i < n; ++i)
			{
				Piece	   *piece = &pieces[i];

				if (piece->state == PIECE_CONNECTING && piece->polling == PGRES_POLLING_FAILED)
				{
					connect_failed(piece, PQerrorMessage(piece->conn), tolerant);
					continue;
				}
				if (piece->failed || piece->connection_lost)
				{
					if (retry_on_new_connection(piece))
						continue;
					/* A statement's error: its connection read to the end first. */
					if (piece->state == PIECE_DONE || lost(piece))
						raise_piece_error(piece);
				}
			}

			now = GetCurrentTimestamp();
			for (int i = 0; i < n; ++i)
			{
				Piece	   *piece = &pieces[i];
				TimestampTz limit;

				if (piece->state == PIECE_DONE)
					continue;
				++waiting;
				if (piece->state == PIECE_CONNECTING)
					limit = piece->since + (piece->connect_limit_us ? piece->connect_limit_us : timeout);
				else
					limit = piece->since + timeout;
				if (limit <= now)
				{
					if (piece->state == PIECE_CONNECTING)
					{
						connect_failed(piece, "timeout expired", tolerant);
						--waiting;
						continue;
					}
					piece->message = psprintf("no answer within %s (qelvan.branch_timeout)", timeout_shown);
					piece->sqlstate = NULL;
					raise_piece_error(piece);
				}
				if (late == NULL || limit < first_limit)
				{
					late = piece;
					first_limit = limit;
				}
			}
			if (waiting == 0)
				break;

			wait_ms = (long) ((first_limit - now + 999) / 1000);
			set = CreateWaitEventSet(CurrentMemoryContext, n + 2);
			PG_TRY();
			{
				AddWaitEventToSet(set, WL_LATCH_SET, PGINVALID_SOCKET, MyLatch, NULL);
				AddWaitEventToSet(set, WL_EXIT_ON_PM_DEATH, PGINVALID_SOCKET, NULL, NULL);
				for (int i = 0; i < n; ++i)
				{
					Piece	   *piece = &pieces[i];
					uint32		events = 0;

					if (piece->state == PIECE_CONNECTING)
						events = piece->polling == PGRES_POLLING_READING ? WL_SOCKET_READABLE : WL_SOCKET_WRITEABLE;
					else if (piece->state == PIECE_SENDING)
						events = WL_SOCKET_READABLE | WL_SOCKET_WRITEABLE;
					else if (piece->state == PIECE_READING)
						events = WL_SOCKET_READABLE;
					if (events)
						AddWaitEventToSet(set, events, PQsocket(piece->conn), NULL, piece);
				}
				ready = WaitEventSetWait(set, Max(wait_ms, 1), occurred, n + 2, PG_WAIT_EXTENSION);
			}
			PG_FINALLY();
			{
				FreeWaitEventSet(set);
			}
			PG_END_TRY();

			for (int e = 0; e < ready; ++e)
			{
				Piece	   *piece = (Piece *) occurred[e].user_data;

				if (occurred[e].events & WL_LATCH_SET)
				{
					ResetLatch(MyLatch);
					continue;
				}
				if (piece == NULL)
					continue;
				if (piece->state == PIECE_CONNECTING)
				{
					advance_connect(piece, tolerant);
					continue;
				}
				if (piece->state == PIECE_SENDING)
				{
					/* Whatever the branch says meanwhile, so that it is not stuck writing. */
					if ((occurred[e].events & WL_SOCKET_READABLE) && !PQconsumeInput(piece->conn))
					{
						piece->connection_lost = piece->failed = true;
						piece->message = pstrdup(PQerrorMessage(piece->conn));
						continue;
					}
					advance_send(piece);
				}
				if (piece->state == PIECE_READING && !piece->connection_lost)
					read_piece(piece, meta, store, rows);
			}
		}
	}
	PG_CATCH();
	{
		leave_ready(pieces, n);
		PG_RE_THROW();
	}
	PG_END_TRY();
	MemoryContextDelete(rows);
}

static char **
text_array(ArrayType *array, int *count, const char *what)
{
	Datum	   *items;
	bool	   *nulls;
	char	  **texts;

	if (ARR_NDIM(array) > 1)
		ereport(ERROR, (errcode(ERRCODE_ARRAY_SUBSCRIPT_ERROR), errmsg("qelvan_gather: %s: one dimension only", what)));
	deconstruct_array(array, TEXTOID, -1, false, TYPALIGN_INT, &items, &nulls, count);
	texts = palloc(sizeof(char *) * Max(*count, 1));
	for (int i = 0; i < *count; ++i)
	{
		if (nulls[i])
			ereport(ERROR, (errcode(ERRCODE_NULL_VALUE_NOT_ALLOWED), errmsg("qelvan_gather: %s: a NULL item", what)));
		texts[i] = TextDatumGetCString(items[i]);
	}
	return texts;
}

static Piece *
make_pieces(char **links, char **statements, int n)
{
	Piece	   *pieces = palloc0(sizeof(Piece) * Max(n, 1));
	PQconninfoOption *known = PQconndefaults();

	if (known == NULL)
		ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory")));
	PG_TRY();
	{
		for (int i = 0; i < n; ++i)
		{
			check_link_name(links[i]);
			strlcpy(pieces[i].link, lower_name(links[i]), NAMEDATALEN);
			/* Messages name the link as the plug-in writes it: upper case. */
			for (int c = 0; pieces[i].link[c]; ++c)
				pieces[i].shown[c] = pg_toupper((unsigned char) pieces[i].link[c]);
			for (int j = 0; j < i; ++j)
				if (strcmp(pieces[j].link, pieces[i].link) == 0)
					ereport(ERROR,
							(errcode(ERRCODE_INVALID_PARAMETER_VALUE),
							 errmsg("qelvan_gather: link %s: more than one piece", links[i])));
			pieces[i].statement = statements ? statements[i] : NULL;
		}
		for (int i = 0; i < n; ++i)
			describe_connection(&pieces[i], known);
	}
	PG_FINALLY();
	{
		PQconninfoFree(known);
	}
	PG_END_TRY();
	return pieces;
}

/*
 * qelvan.gather(links text[], pieces text[], columns text) RETURNS SETOF
 * record: the rows of every piece, pieces[i] run where links[i] leads.
 * Rows are returned only once every piece is in; a failing piece fails the
 * statement with "qelvan_gather: link LNK: <the branch's message>".
 */
Datum
qelvan_gather(PG_FUNCTION_ARGS)
{
	ReturnSetInfo *rsinfo = (ReturnSetInfo *) fcinfo->resultinfo;
	char	  **links;
	char	  **statements;
	int			n_links;
	int			n_pieces;
	Piece	   *pieces;
	AttInMetadata *meta;

	if (PG_ARGISNULL(0) || PG_ARGISNULL(1))
		ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
						errmsg("qelvan_gather: as many pieces as links, at least one")));
	links = text_array(PG_GETARG_ARRAYTYPE_P(0), &n_links, "links");
	statements = text_array(PG_GETARG_ARRAYTYPE_P(1), &n_pieces, "pieces");
	if (n_links == 0 || n_links != n_pieces)
		ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
						errmsg("qelvan_gather: as many pieces as links, at least one")));
	if (rsinfo == NULL || !IsA(rsinfo, ReturnSetInfo) || rsinfo->expectedDesc == NULL)
		ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
						errmsg("qelvan_gather: call it as SELECT * FROM qelvan.gather(links, pieces, columns) AS P(<columns>)")));

	pieces = make_pieces(links, statements, n_links);
	InitMaterializedSRF(fcinfo, MAT_SRF_USE_EXPECTED_DESC);
	meta = TupleDescGetAttInMetadata(rsinfo->setDesc);
	run_pieces(pieces, n_links, meta, rsinfo->setResult, false);
	return (Datum) 0;
}

/*
 * qelvan.prepare(links text[]) RETURNS integer: opens the session's
 * connections to links it does not hold yet, all at once. A link that
 * cannot be reached is left for the statement that needs it (which names
 * it). Returns how many are open.
 */
Datum
qelvan_prepare(PG_FUNCTION_ARGS)
{
	char	  **links;
	int			n;
	int			opened = 0;
	Piece	   *pieces;

	if (PG_ARGISNULL(0))
		PG_RETURN_INT32(0);
	links = text_array(PG_GETARG_ARRAYTYPE_P(0), &n, "links");
	if (n == 0)
		PG_RETURN_INT32(0);
	pieces = make_pieces(links, NULL, n);
	run_pieces(pieces, n, NULL, NULL, true);
	for (int i = 0; i < n; ++i)
		if (pieces[i].conn && PQstatus(pieces[i].conn) == CONNECTION_OK)
			++opened;
	PG_RETURN_INT32(opened);
}

/* qelvan.connections() RETURNS text[]: the links this session holds open for its role. */
Datum
qelvan_connections(PG_FUNCTION_ARGS)
{
	ArrayBuildState *state = initArrayResult(TEXTOID, CurrentMemoryContext, false);
	Oid			userid = GetUserId();

	for (Kept *k = kept; k; k = k->next)
		if (k->userid == userid && k->conn && PQstatus(k->conn) == CONNECTION_OK)
			accumArrayResult(state, CStringGetTextDatum(k->link), false, TEXTOID, CurrentMemoryContext);
	PG_RETURN_DATUM(makeArrayResult(state, CurrentMemoryContext));
}
