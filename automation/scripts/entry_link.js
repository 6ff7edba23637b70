// Clicks the first link whose markup holds the entry marker; reports whether one did.
const links = dom.elements('a');
const count = links.length;
for (let i = 0; i < count; ++i) {
    const link = dom.item(links, i);
    if (dom.outerHTML(link).includes(args.marker)) {
        dom.focus(link);
        dom.click(link);
        return true;
    }
}
return false;
