// Element operations for the page steps. This text is placed in front of every step's
// body and runs in the application's isolated world: the page's own scripts cannot see it,
// and prototypes or getters that a page replaces do not reach the native ones used here.
// Every operation throws when the document, the element or the call fails, so a step can
// end on the first failure and report it.
const dom = {
    elements(tagName) {
        if (!document || !document.documentElement)
            throw new Error('the pane holds no document');
        return document.getElementsByTagName(tagName);
    },
    item(collection, index) {
        const element = collection.item(index);
        if (!element)
            throw new Error('no element at index ' + index);
        return element;
    },
    id(element) {
        return String(element.id);
    },
    outerHTML(element) {
        return String(element.outerHTML);
    },
    // Replaces the element with what the markup parses to and returns the elements now in
    // its place, in document order. It steps over elements only: text between them need not
    // be touched.
    setOuterHTML(element, markup) {
        const parent = element.parentNode;
        if (!parent)
            throw new Error('the element has no parent to hold new markup');
        const before = element.previousElementSibling;
        const after = element.nextElementSibling;
        element.outerHTML = markup;
        const placed = [];
        for (let node = before ? before.nextElementSibling : parent.firstElementChild; node && node !== after;
             node = node.nextElementSibling)
            placed.push(node);
        return placed;
    },
    // The elements that elements(tagName) would list among the given elements, and inside
    // them too unless told that none can be there, in document order. For elements the parser
    // made: it gives them no prefix.
    elementsIn(elements, tagName, lookInside) {
        const found = [];
        for (const element of elements) {
            if (element.localName === tagName && element.prefix === null)
                found.push(element);
            if (lookInside) {
                for (const inner of element.getElementsByTagName(tagName))
                    found.push(inner);
            }
        }
        return found;
    },
    // How many elements of the tag the element holds inside it.
    countInside(element, tagName) {
        return element.getElementsByTagName(tagName).length;
    },
    // Writes the text the way typing would: the value, then the input and change events,
    // so that the form sends it and the page's own scripts see it.
    typeValue(element, text) {
        if (!('value' in element))
            throw new Error('the element holds no value');
        element.value = text;
        element.dispatchEvent(new Event('input', { bubbles: true }));
        element.dispatchEvent(new Event('change', { bubbles: true }));
    },
    // Whether the document holds an input with this id.
    // A link that leads to a page: not a script, and not a place in this one.
    leadsToPage(element) {
        if (element.localName !== 'a' || !element.hasAttribute('href'))
            return false;
        const written = String(element.getAttribute('href')).trim();
        return written !== '' && !written.startsWith('#') && element.protocol !== 'javascript:';
    },
    // What the element shows the user, or its text where it is not laid out.
    textOf(element) {
        return String(element.innerText || element.textContent || '');
    },
    hasInputWithId(id) {
        return Array.from(dom.elements('input')).some(input => dom.id(input) === id);
    },
    focus(element) {
        element.focus();
    },
    click(element) {
        element.click();
    },
    // Whether the top document belongs to the site, by the program's own rule.
    documentIsOnSite(site) {
        return dom.isOnSite(document.location, site);
    },
    // Whether a location (the document's, or a URL object, which reads addresses the same way)
    // belongs to the site: its origin (the host without a trailing dot) is one of the site's,
    // or it is an https page on the default port of a subdomain of the home host. The rule
    // comes as data, never as text of this script.
    isOnSite(location, site) {
        if (!location || (location.protocol !== 'http:' && location.protocol !== 'https:'))
            return false;
        const host = String(location.hostname).toLowerCase().replace(/\.$/, '');
        const origin = location.protocol + '//' + host + (location.port ? ':' + location.port : '');
        if (site.origins.includes(origin))
            return true;
        return site.subdomainsOf !== '' && location.protocol === 'https:' && location.port === ''
            && host.endsWith('.' + site.subdomainsOf);
    },
};
