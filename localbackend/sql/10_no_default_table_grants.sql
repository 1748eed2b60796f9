-- A data folder set up while the API roles got every new table in public by default stops getting
-- them, as existing hosted projects did: its tables keep what they were granted, and tables created
-- from now on are reached only through their migration's own grants. Nothing to undo on a new folder.
alter default privileges in schema public revoke all on tables from anon, authenticated, service_role;
