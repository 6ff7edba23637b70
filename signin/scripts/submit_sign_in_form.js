// Entering the pane submits only the site's sign-in form: on a page of the site, the form of
// the first password input, through the first input of that form whose markup holds the
// submit marker. Any other form (a search, a half-typed reply) is left alone. Reports whether it
// clicked.
if (!dom.documentIsOnSite(args.site))
    return false;
const inputs = dom.elements('input');
const count = inputs.length;
let form = null;
for (let i = 0; i < count && !form; ++i) {
    const input = dom.item(inputs, i);
    if (dom.id(input) === args.site.passwordId) {
        form = input.form;
        if (!form)
            return false;
    }
}
if (!form)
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
