-- Stand-in for the master directories of the fund's central system that the fund's workplace
-- unloads into the directory files: insurers' activity (klv_pkg_reports.GetSmoF over klv_ps_smo of
-- person_register.sql), facilities and territories (klv_ps_lpu_v), the territories' fund branches
-- (klv_ps_terr, klv_filial) and diagnoses (klv_ps_mkb). Loaded after person_register.sql.

-- An insurer stops working on d_end (no date: working).
alter table klv_ps_smo add column d_end date;

create schema klv_pkg_reports;

-- The insurer acting for p_smo on p_day: p_smo itself while it works, else nothing.
create function klv_pkg_reports.getsmof(p_smo integer, p_office integer, p_day date) returns integer
language sql stable as $$
    select smo_id from klv_ps_smo where smo_id = p_smo and (d_end is null or d_end > p_day)
$$;

-- One tree of territories and facilities. nppprev is the parent row's npp: a territory has 0 (the
-- region centre) or 27 (a territory under the region centre); a facility has the npp of its group
-- (any other number); rows under 40 are the fund's own units and are not unloaded.
create table klv_ps_lpu_v (
    npp integer primary key,
    nppprev integer not null,
    name text not null,
    terrname text,          -- short territory name, without points
    terrfullname text       -- full territory name
);

-- The fund branch serving a territory (lputerr = the territory's npp).
create table klv_ps_terr (
    lputerr integer primary key,
    filial_id integer not null
);

create table klv_filial (
    filial_id integer primary key,
    name text not null
);

create table klv_ps_mkb (
    kmkb varchar(6) primary key,
    nmkb text not null
);
