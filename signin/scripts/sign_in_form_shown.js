// Where the top document is, as it says itself, and whether it shows the sign-in form: an
// input with the id "passwd".
const hasPassword = Array.from(dom.elements('input')).some(input => dom.id(input) === 'passwd');
return { href: String(document.location.href), passwd: hasPassword };
