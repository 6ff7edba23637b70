// Lists what a check needs to know of the document: its address, whether it holds the
// sign-in form's password input, and the notification links, those whose markup asks for a
// new window, with their address and text, in document order.
const links = [];
for (const link of Array.from(dom.elements('a'))) {
    if (dom.outerHTML(link).includes(args.site.newWindowMarker))
        links.push({ href: String(link.href), text: String(link.innerText || link.textContent || '').trim() });
}
return { href: String(document.location.href), passwd: dom.hasInputWithId(args.site.passwordId), links: links };
