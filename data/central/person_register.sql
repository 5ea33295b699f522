-- Stand-in for the part of the fund's central system that the program reads when it looks a
-- person up by policy number: the register of insured persons (klv_ps_policy), the insurers
-- (klv_ps_smo), the insurers' offices (klv_ps_office) and the address function
-- kelvo.GetAddr. The test suite loads it into the PostgreSQL server it starts; a site whose
-- OrvelaOra.udl names a central database provides these objects there (as views over its own
-- tables where they differ). Names are case-insensitive in the program's statements. The table
-- em_stat at the end is the one the program writes: the monthly statistics upload.

create table klv_ps_smo (
    smo_id integer primary key,
    name text not null
);

create table klv_ps_office (
    office_id integer not null,
    terr_id integer not null,
    shortname text,
    fullname text,
    primary key (office_id, terr_id)
);

-- A policy of one person. npolice is the number of a policy of the old single-number form and is
-- positive for every live row; uip, uipfacet, uipnpp and vpolic=3 describe a unified-form policy
-- (16 digits: uipfacet is characters 3 to 10, uipnpp characters 11 to 15 as a number); npolic and
-- spolic are the number and series of an old policy or a temporary certificate.
create table klv_ps_policy (
    npolice bigint not null,
    uip varchar(16),
    uipfacet varchar(8),
    uipnpp integer,
    vpolic integer,
    npolic varchar(20),
    spolic varchar(10),
    family text,
    name text,
    father text,
    bday date,
    sex integer,            -- 0 female, 1 male
    nsdoc text,             -- identity document: kind, series, number
    sdoc text,
    ndoc text,
    city_id integer,
    street_npp integer,
    house text,
    ind_h text,
    room text,
    ind_r text,
    smo_id integer references klv_ps_smo (smo_id),
    status integer,         -- 1 working, 0 not working
    phone text,
    office_id integer,      -- the office that issued the policy, in the territory ofcterr_id
    terr_id integer,        -- (or terr_id when ofcterr_id is empty)
    ofcterr_id integer
);

create index klv_ps_policy_npolice on klv_ps_policy (npolice);
create index klv_ps_policy_uip on klv_ps_policy (uip);
create index klv_ps_policy_npolic on klv_ps_policy (npolic, spolic);

create table klv_ps_city (
    city_id integer primary key,
    name text not null
);

create table klv_ps_street (
    city_id integer not null,
    street_npp integer not null,
    name text not null,
    primary key (city_id, street_npp)
);

create schema kelvo;

-- The address of a person as one line: city, street, house and flat.
create function kelvo.getaddr(p_city integer, p_street integer, p_house text, p_ind_h text,
                              p_room text, p_ind_r text) returns text
language sql stable as $$
    select concat_ws(', ',
        (select name from klv_ps_city where city_id = p_city),
        (select name from klv_ps_street where city_id = p_city and street_npp = p_street),
        case when coalesce(p_house, '') <> '' then 'д. ' || p_house || coalesce(p_ind_h, '') end,
        case when coalesce(p_room, '') <> '' then 'кв. ' || p_room || coalesce(p_ind_r, '') end)
$$;

-- The monthly statistics the fund uploads: one row per month ("dat", its first day), kind of the
-- source rows ("t": compl or mee), workplace and facility, with the appeals' classes and reason
-- flags and the count ("cnt") of rows; the acts add the sum of refunds ("sum"). The program
-- deletes and inserts the rows of the months it uploads.
create table em_stat (
    dat date not null,
    t varchar(10) not null,
    smo integer,
    smoname text,
    terrname text,
    smo_id integer,
    lpunpp integer,
    tarvisdept text,
    c_type integer,
    c_valid integer,
    c_ekmp integer,
    c_answer integer,
    c_trial integer,
    lpuserv text,
    lpuspec text,
    c_hotline integer,
    cr_1 integer, cr_2_1 integer, cr_2_2 integer, cr_3 integer, cr_4 integer, cr_5 integer,
    cr_6 integer, cr_7 integer, cr_8_1 integer, cr_8_2 integer, cr_8_3 integer, cr_8_4 integer,
    cr_9_1 integer, cr_9_2 integer, cr_10_1 integer, cr_10_2 integer, cr_11 integer, cr_12 integer,
    cr_1_1 integer, cr_10_3 integer, cr_11_1 integer, cr_12_1 integer, cr_12_2 integer,
    cr_13 integer, cr_14 integer, cr_15 integer, cr_16 integer, cr_17 integer,
    c_type2 integer,
    represent integer,
    cnt integer not null,
    sum numeric(15, 2)
);
