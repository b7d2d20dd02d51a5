#pragma once
// The card menu's comment items and "Копировать адрес сайта": which of them
// show for the card under the mouse, and what they do.
class QWidget;
class TDataModule1;
class TForm1;
class TResultCardsView;
class TWorld;
class TfComment;

class TCardComments {
public:
    TCardComments(TForm1& window, TWorld& world, TResultCardsView& cards);

    TfComment* fComment = nullptr;

    // Before the card menu opens: the items that apply to the organisation
    // `id` of the current results; none of them outside a card (id < 0) or
    // for an organisation that is not listed.
    void PrepareCardMenu(int id);
    // "Добавить", "Изменить", "Удалить комментарий" on the organisation in
    // N4's tag, then the cards drawn again. A failed write of user.db (after
    // the wait for another copy of the program that holds it) is shown, and
    // the dialog opens again on what the user wrote, until it is stored or
    // the user cancels; the stored comment stays as it was.
    void N4Click();
    void N5Click();
    void N8Click();
    // The web address of the organisation in N15's tag goes to the clipboard.
    void N15Click();

private:
    enum class Operation { Add, Change, Delete };
    void run(Operation op);

    TForm1& window_;
    TWorld& world_;
    TResultCardsView& cards_;
};
