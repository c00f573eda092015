-- qelvan_gather 1.0 → 1.1: the same functions, now the module's (every
-- branch connected at once); dblink is no longer used by the extension.

\echo Use "ALTER EXTENSION qelvan_gather UPDATE TO '1.1'" to load this file. \quit

CREATE OR REPLACE FUNCTION @extschema@.prepare(links text[]) RETURNS integer
LANGUAGE c VOLATILE AS '$libdir/qelvan_gather', 'qelvan_prepare';
ALTER FUNCTION @extschema@.prepare(text[]) RESET search_path;

CREATE OR REPLACE FUNCTION @extschema@.gather(links text[], pieces text[], columns text) RETURNS SETOF record
LANGUAGE c VOLATILE AS '$libdir/qelvan_gather', 'qelvan_gather';
ALTER FUNCTION @extschema@.gather(text[], text[], text) RESET search_path;

CREATE FUNCTION @extschema@.connections() RETURNS text[]
LANGUAGE c VOLATILE STRICT AS '$libdir/qelvan_gather', 'qelvan_connections';

DROP FUNCTION @extschema@.is_open(text);
DROP FUNCTION @extschema@.connection_name(text);
