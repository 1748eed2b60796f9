-- One read policy for templates instead of two, both of which every signed-in read evaluated.
drop policy if exists "public templates are readable" on public.automation_templates;
drop policy if exists "owners read their templates" on public.automation_templates;
drop policy if exists "public and own templates are readable" on public.automation_templates;
create policy "public and own templates are readable" on public.automation_templates
    for select to anon, authenticated
    using (is_public or created_by = (select auth.uid()));
