// The submit step as its timer runs it after the fill: only while the document is still a
// page of the site that holds the login and password inputs, so that no other page's form is
// sent in place of the one the credentials went into. Then, as the "Войти" button does, it
// clicks the first input whose markup holds the submit marker. Reports "moved" when the page is no
// longer the sign-in form, "clicked" or "none".
if (!dom.documentIsOnSite(args.site))
    return 'moved';
const inputs = dom.elements('input');
const count = inputs.length;
let login = false;
let passwd = false;
for (let i = 0; i < count; ++i) {
    const id = dom.id(dom.item(inputs, i));
    login = login || id === args.site.loginId;
    passwd = passwd || id === args.site.passwordId;
}
if (!login || !passwd)
    return 'moved';
for (let i = 0; i < count; ++i) {
    const input = dom.item(inputs, i);
    if (dom.outerHTML(input).includes(args.site.submitMarker)) {
        dom.focus(input);
        dom.click(input);
        return 'clicked';
    }
}
return 'none';
