-- How long one statement of an API role may run before the server cancels it (57014), as on the
-- hosted platform: a signed-out caller gets less than a signed-in one. The REST service applies the
-- role's value to each request's transaction.
alter role anon set statement_timeout = '3s';
alter role authenticated set statement_timeout = '8s';
