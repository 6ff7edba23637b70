// Entering the pane submits only the site's sign-in form: on a page of the site, the form of
// the first password input, through the first input of that form whose markup holds the
// submit marker. Any other form (a search, a half-typed reply) is left alone, and so is a
// sign-in form whose login or password input is still empty: a click into it is the user
// about to type, and sending it would be a failed sign-in. Reports whether it clicked.
if (!dom.documentIsOnSite(args.site))
    return false;
const inputs = dom.elements('input');
const count = inputs.length;
let form = null;
let login = null;
for (let i = 0; i < count && !form; ++i) {
    const input = dom.item(inputs, i);
    const id = dom.id(input);
    if (id === args.site.loginId && !login)
        login = input;
    if (id === args.site.passwordId) {
        form = input.form;
        if (!form || !String(input.value || ''))
            return false;
    }
}
if (!form || !login || !String(login.value || ''))
    return false;
for (let i = 0; i < count; ++i) {
    const input = dom.item(inputs, i);
    if (input.form === form && dom.outerHTML(input).includes(args.site.submitMarker)) {
        dom.focus(input);
        dom.click(input);
        return true;
    }
}
return false;
