-- qelvan_gather 1.1: a statement over many database links, every branch
-- connected and asked at once by the extension's own module (libpq's
-- asynchronous calls), no dblink.
--
-- Each link LNK is the foreign server lnk (the link in lower case),
-- reached with the server's options and the caller's own user mapping: no
-- connection string or password leaves the server. A session keeps one
-- connection per link (and role) from one statement to the next.
--
-- qelvan.gather sends every link its piece before it reads any, gathers
-- every piece in full before it returns a row, and on any failure or a
-- cancel leaves the session's connections as it found them: those that
-- answered are read to their end, those still connecting or busy are
-- closed (the branch ends its statement when it notices,
-- client_connection_check_interval). A piece that fails fails the whole
-- statement with the link in its message:
-- "qelvan_gather: link LNK: <the branch's message>".
--
-- How long a branch may stay silent: the setting qelvan.branch_timeout
-- (an interval, default 30 s), e.g. ALTER ROLE clerk SET
-- qelvan.branch_timeout = '20s'. A connect is bounded by connect_timeout
-- on the foreign server (by qelvan.branch_timeout where it has none), and
-- a cancel stops it at once.

\echo Use "CREATE EXTENSION qelvan_gather" to load this file. \quit

-- Opens the session's connection to each of `links` that it does not hold
-- yet, all at once. A link that cannot be reached is skipped: gather names
-- it when it is asked. Returns how many are open.
CREATE FUNCTION @extschema@.prepare(links text[]) RETURNS integer
LANGUAGE c VOLATILE AS '$libdir/qelvan_gather', 'qelvan_prepare';

-- The rows of every piece: pieces[i] runs where links[i] leads, in that
-- server's own dialect (one statement), and gives the columns `columns`
-- (a column definition list: "SPDM00 text, SL0000 numeric"). Call it as
--   SELECT * FROM qelvan.gather(links, pieces, columns) AS P(<columns>)
CREATE FUNCTION @extschema@.gather(links text[], pieces text[], columns text) RETURNS SETOF record
LANGUAGE c VOLATILE AS '$libdir/qelvan_gather', 'qelvan_gather';

-- The links whose connection this session holds for the current role.
CREATE FUNCTION @extschema@.connections() RETURNS text[]
LANGUAGE c VOLATILE STRICT AS '$libdir/qelvan_gather', 'qelvan_connections';

REVOKE ALL ON FUNCTION @extschema@.gather(text[], text[], text) FROM PUBLIC;
REVOKE ALL ON FUNCTION @extschema@.prepare(text[]) FROM PUBLIC;
