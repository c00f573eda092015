-- qelvan_gather 1.0: a statement over many database links, every branch
-- asked at once.
--
-- The functions call dblink by the schema it was created in (the search
-- path of CREATE EXTENSION), whatever the caller's path.
--
-- Each link LNK is the foreign server lnk (the link in lower case), reached
-- with dblink through the caller's own user mapping: no connection string
-- or password leaves the server. A session keeps one dblink connection per
-- link, named qelvan_lnk, from one statement to the next.
--
-- qelvan.gather sends every link its piece before it reads any, gathers
-- every piece in full before it returns a row, and on any failure or a
-- cancel leaves the session's connections as it found them: those that
-- answered are read to their end, those still busy are closed (the branch
-- ends its statement when it notices, client_connection_check_interval).
-- A piece that fails fails the whole statement with the link in its
-- message: "qelvan_gather: link LNK: <the branch's message>".
--
-- How long a branch may stay silent: the setting qelvan.branch_timeout
-- (an interval, default 30 s), e.g. ALTER ROLE clerk SET
-- qelvan.branch_timeout = '20s'. Connects are bounded by connect_timeout
-- on the foreign server: dblink cannot stop a connect half-way.

\echo Use "CREATE EXTENSION qelvan_gather" to load this file. \quit

-- The session's connection for `link`: its name.
CREATE FUNCTION @extschema@.connection_name(link text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT 'qelvan_' || lower(link) $$;

-- Whether the session holds an open connection named `name`.
CREATE FUNCTION @extschema@.is_open(name text) RETURNS boolean
LANGUAGE sql STABLE STRICT SET search_path FROM CURRENT AS $$ SELECT name = ANY (coalesce(dblink_get_connections(), '{}')) $$;

-- Opens the session's connection to each of `links` that it does not hold
-- yet (one after the other: dblink connects synchronously). A link that
-- cannot be reached is skipped: gather names it when it is asked. Returns
-- how many are open.
CREATE FUNCTION @extschema@.prepare(links text[]) RETURNS integer
LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
DECLARE
    link text;
    opened integer := 0;
BEGIN
    FOREACH link IN ARRAY coalesce(links, '{}') LOOP
        IF link !~ '^[A-Za-z_][A-Za-z0-9_$]*$' THEN
            RAISE EXCEPTION 'qelvan_gather: link %: not a plain identifier', link;
        END IF;
        IF NOT @extschema@.is_open(@extschema@.connection_name(link)) THEN
            BEGIN
                PERFORM dblink_connect(@extschema@.connection_name(link), lower(link));
            EXCEPTION WHEN others THEN
                CONTINUE;
            END;
        END IF;
        opened := opened + 1;
    END LOOP;
    RETURN opened;
END
$$;

-- The rows of every piece: pieces[i] runs where links[i] leads, in that
-- server's own dialect, and gives the columns `columns` (a column
-- definition list: "SPDM00 text, SL0000 numeric"). Call it as
--   SELECT * FROM qelvan.gather(links, pieces, columns) AS P(<columns>)
CREATE FUNCTION @extschema@.gather(links text[], pieces text[], columns text) RETURNS SETOF record
LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
DECLARE
    n integer := coalesce(array_length(links, 1), 0);
    names text[] := '{}';
    state text[] := '{}';    -- per piece: 'sent', 'read'
    reused boolean[] := '{}';
    current integer := 0;    -- the piece being worked on, for the message
    waiting integer;
    deadline timestamptz;
    timeout interval := coalesce(nullif(current_setting('qelvan.branch_timeout', true), '')::interval, '30 s');
    code text;
    message text;
    detail text;
    i integer;
BEGIN
    IF n = 0 OR n <> coalesce(array_length(pieces, 1), 0) THEN
        RAISE EXCEPTION 'qelvan_gather: as many pieces as links, at least one';
    END IF;
    IF columns !~ '^\s*[A-Za-z_][A-Za-z0-9_]*\s+[a-z ]+(\s*,\s*[A-Za-z_][A-Za-z0-9_]*\s+[a-z ]+)*\s*$' THEN
        RAISE EXCEPTION 'qelvan_gather: not a column definition list: %', columns;
    END IF;
    FOR i IN 1 .. n LOOP
        IF links[i] !~ '^[A-Za-z_][A-Za-z0-9_$]*$' THEN
            RAISE EXCEPTION 'qelvan_gather: link %: not a plain identifier', links[i];
        END IF;
        IF @extschema@.connection_name(links[i]) = ANY (names) THEN
            RAISE EXCEPTION 'qelvan_gather: link %: more than one piece', links[i];
        END IF;
        names[i] := @extschema@.connection_name(links[i]);
    END LOOP;

    BEGIN
        -- Every branch its piece, before any answer is read.
        FOR i IN 1 .. n LOOP
            current := i;
            reused[i] := @extschema@.is_open(names[i]);
            IF NOT reused[i] THEN
                PERFORM dblink_connect(names[i], lower(links[i]));
            END IF;
            IF dblink_send_query(names[i], pieces[i]) <> 1 THEN
                -- A connection the branch closed since the last statement:
                -- once more on a new one.
                PERFORM dblink_disconnect(names[i]);
                reused[i] := false;
                PERFORM dblink_connect(names[i], lower(links[i]));
                IF dblink_send_query(names[i], pieces[i]) <> 1 THEN
                    RAISE EXCEPTION USING ERRCODE = 'connection_failure', MESSAGE = dblink_error_message(names[i]);
                END IF;
            END IF;
            state[i] := 'sent';
        END LOOP;

        -- Each answer as it comes; rows stay in this function's result
        -- until every piece is in.
        current := 0;
        deadline := clock_timestamp() + timeout;
        LOOP
            waiting := 0;
            FOR i IN 1 .. n LOOP
                CONTINUE WHEN state[i] = 'read';
                IF dblink_is_busy(names[i]) = 1 THEN
                    waiting := waiting + 1;
                    CONTINUE;
                END IF;
                current := i;
                BEGIN
                    RETURN QUERY EXECUTE format('SELECT * FROM dblink_get_result(%L) AS r(%s)', names[i], columns);
                EXCEPTION WHEN connection_failure OR admin_shutdown OR crash_shutdown OR cannot_connect_now THEN
                    -- A connection kept from an earlier statement whose
                    -- session the branch has ended: the piece again on a
                    -- new one. A connection of this statement fails it.
                    IF NOT reused[i] THEN
                        RAISE;
                    END IF;
                    PERFORM dblink_disconnect(names[i]);
                    reused[i] := false;
                    PERFORM dblink_connect(names[i], lower(links[i]));
                    IF dblink_send_query(names[i], pieces[i]) <> 1 THEN
                        RAISE EXCEPTION USING ERRCODE = 'connection_failure', MESSAGE = dblink_error_message(names[i]);
                    END IF;
                    waiting := waiting + 1;
                    current := 0;
                    CONTINUE;
                END;
                -- The end of the piece's results frees the connection.
                EXECUTE format('SELECT * FROM dblink_get_result(%L) AS r(%s)', names[i], columns);
                state[i] := 'read';
                current := 0;
            END LOOP;
            EXIT WHEN waiting = 0;
            IF clock_timestamp() > deadline THEN
                FOR i IN 1 .. n LOOP
                    IF state[i] <> 'read' THEN
                        current := i;
                        EXIT;
                    END IF;
                END LOOP;
                RAISE EXCEPTION USING ERRCODE = 'connection_failure',
                    MESSAGE = format('no answer within %s (qelvan.branch_timeout)', timeout);
            END IF;
            -- pg_sleep can be cancelled; dblink's reading cannot.
            PERFORM pg_sleep(0.0005);
        END LOOP;
    EXCEPTION WHEN query_canceled OR others THEN
        GET STACKED DIAGNOSTICS code = RETURNED_SQLSTATE, message = MESSAGE_TEXT, detail = PG_EXCEPTION_DETAIL;
        -- Leave the session's connections ready for the next statement:
        -- read to its end what has answered, close what has not answered or
        -- has lost its server.
        FOR i IN 1 .. n LOOP
            CONTINUE WHEN coalesce(state[i], '') <> 'sent' AND i <> current;
            CONTINUE WHEN NOT @extschema@.is_open(names[i]);
            BEGIN
                IF dblink_is_busy(names[i]) = 1 OR (i = current AND (code LIKE '08%' OR code LIKE '57P0%')) THEN
                    PERFORM dblink_disconnect(names[i]);
                ELSE
                    EXECUTE format('SELECT * FROM dblink_get_result(%L, false) AS r(%s)', names[i], columns);
                    EXECUTE format('SELECT * FROM dblink_get_result(%L, false) AS r(%s)', names[i], columns);
                END IF;
            EXCEPTION WHEN others THEN
                BEGIN
                    PERFORM dblink_disconnect(names[i]);
                EXCEPTION WHEN others THEN
                    NULL;
                END;
            END;
        END LOOP;
        IF code = '57014' THEN   -- query_canceled: the caller's own
            RAISE;
        END IF;
        IF current > 0 THEN
            message := format('qelvan_gather: link %s: %s', upper(links[current]), message);
            IF coalesce(detail, '') = '' THEN
                RAISE EXCEPTION USING ERRCODE = code, MESSAGE = message;
            END IF;
            RAISE EXCEPTION USING ERRCODE = code, MESSAGE = message, DETAIL = detail;
        END IF;
        RAISE;
    END;
END
$$;

REVOKE ALL ON FUNCTION @extschema@.gather(text[], text[], text) FROM PUBLIC;
REVOKE ALL ON FUNCTION @extschema@.prepare(text[]) FROM PUBLIC;
