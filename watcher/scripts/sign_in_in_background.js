// Signs in on a hidden page the way the fill and submit steps do in the pane: the login
// into every "login" input before the first "passwd" input, the password into that one,
// then a click on the first submit input of the password's own form. The program has
// checked the document's address before handing over the credentials; the same origin is
// checked again here, right before the first write, so no navigation can come between.
if (document.location.origin !== new URL(args.checkedAddress).origin)
    return false;
const inputs = dom.elements('input');
const count = inputs.length;
let password = null;
for (let i = 0; i < count && !password; ++i) {
    const input = dom.item(inputs, i);
    const id = dom.id(input);
    if (id === 'login') {
        dom.focus(input);
        dom.typeValue(input, args.login);
    }
    if (id === 'passwd')
        password = input;
}
if (!password || !password.form)
    return false;
dom.focus(password);
dom.typeValue(password, args.password);
const submit = Array.from(password.form.getElementsByTagName('input'))
    .find(input => dom.outerHTML(input).includes('name="submit"'));
if (!submit)
    return false;
dom.focus(submit);
dom.click(submit);
return true;
