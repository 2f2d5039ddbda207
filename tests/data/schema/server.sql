-- The schema of a new database in server mode, as sqlite_master holds it.
-- Written by tests/data/schemaUpgradeTest.cpp with PSALM_UPDATE_SCHEMA_SNAPSHOTS=1; do not edit.

-- index AppEvents_anonymousId on AppEvents
CREATE INDEX AppEvents_anonymousId ON AppEvents(anonymousId);

-- index AppEvents_datetime on AppEvents
CREATE INDEX AppEvents_datetime ON AppEvents(datetime);

-- index AppEvents_event on AppEvents
CREATE INDEX AppEvents_event ON AppEvents(event);

-- index ServiceItems_idService on ServiceItems
CREATE INDEX ServiceItems_idService ON ServiceItems(idService);

-- index ServiceItems_idService_sequence on ServiceItems
CREATE INDEX ServiceItems_idService_sequence ON ServiceItems(idService, sequence);

-- index Services_idUser on Services
CREATE INDEX Services_idUser ON Services(idUser);

-- index Sessions_idClient on Sessions
CREATE INDEX Sessions_idClient ON Sessions(idClient);

-- index Sessions_idUser on Sessions
CREATE INDEX Sessions_idUser ON Sessions(idUser);

-- index Sessions_value on Sessions
CREATE INDEX Sessions_value ON Sessions(value);

-- index Songs_idSlide on Songs
CREATE INDEX Songs_idSlide ON Songs(idSlide);

-- index Users_email on Users
CREATE INDEX Users_email ON Users(email);

-- index Users_username on Users
CREATE INDEX Users_username ON Users(username);

-- table Addresses
CREATE TABLE Addresses (id INTEGER PRIMARY KEY,line1 STRING NOT NULL,line2 STRING NOT NULL,locality STRING NOT NULL,postal_code STRING NOT NULL,id_region INTEGER NULL,id_country INTEGER NOT NULL,paddleID TEXT NOT NULL,FOREIGN KEY(id_region) REFERENCES CountryRegions(id),FOREIGN KEY(id_country) REFERENCES Countries(id));

-- table AppEvents
CREATE TABLE AppEvents (id INTEGER PRIMARY KEY,datetime REAL NOT NULL,received REAL NOT NULL,event TEXT NOT NULL,idUser INTEGER NULL,idClient INTEGER NULL,anonymousId TEXT NULL,appSessionId TEXT NULL,ip TEXT NULL,platform TEXT NULL,appVersion TEXT NULL,payload TEXT NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idClient) REFERENCES Clients(id));

-- table Clients
CREATE TABLE Clients (id INTEGER PRIMARY KEY,name TEXT NOT NULL,buildVersion INTEGER NOT NULL,databaseVersion INTEGER NOT NULL, identity TEXT NOT NULL DEFAULT '');

-- table Countries
CREATE TABLE Countries (id INTEGER PRIMARY KEY,name TEXT NOT NULL,code TEXT NOT NULL,idDefaultCurrency INTEGER NULL,provider INTEGER NOT NULL,FOREIGN KEY(idDefaultCurrency) REFERENCES Currencies(id));

-- table CountryRegions
CREATE TABLE CountryRegions (id INTEGER PRIMARY KEY,idCountry INTEGER NOT NULL,name TEXT NOT NULL,code TEXT NOT NULL,provider INTEGER NOT NULL,FOREIGN KEY(idCountry) REFERENCES Countries(id));

-- table Coupons
CREATE TABLE Coupons (id INTEGER PRIMARY KEY,idSubscribable INTEGER NOT NULL,minimumSongs INTEGER NOT NULL,maximumSongs INTEGER NOT NULL,once INTEGER NOT NULL,text TEXT NOT NULL,stripeCode TEXT NOT NULL,FOREIGN KEY(idSubscribable) REFERENCES Subscribables(id));

-- table Currencies
CREATE TABLE Currencies (id INTEGER PRIMARY KEY,name TEXT NOT NULL,code TEXT NOT NULL,format TEXT NOT NULL);

-- table FXRates
CREATE TABLE FXRates (id INTEGER PRIMARY KEY,idCurrencyFrom INTEGER NOT NULL,idCurrencyTo INTEGER NOT NULL,dateFrom TEXT NULL,dateTo TEXT NULL,factor FLOAT NOT NULL,FOREIGN KEY(idCurrencyFrom) REFERENCES Currencies(id),FOREIGN KEY(idCurrencyTo) REFERENCES Currencies(id));

-- table FeedbackItems
CREATE TABLE FeedbackItems (id INTEGER PRIMARY KEY,idFeedback INTEGER NOT NULL,name TEXT NOT NULL,value TEXT NOT NULL,FOREIGN KEY(idFeedback) REFERENCES Feedbacks(id));

-- table Feedbacks
CREATE TABLE Feedbacks (id INTEGER PRIMARY KEY,idUser INTEGER NULL,name TEXT NULL,datetime REAL NOT NULL,FOREIGN KEY(idUser) REFERENCES Users(id));

-- table OrderItems
CREATE TABLE OrderItems (id INTEGER PRIMARY KEY,idOrder INTEGER NOT NULL,idUser INTEGER NOT NULL,idProduct INTEGER NULL,idSubscribable INTEGER NULL,idPlan INTEGER NULL,externalID TEXT NOT NULL,idCurrency INTEGER NOT NULL,amount REAL NOT NULL,fxRate REAL NOT NULL,datetime REAL NOT NULL,FOREIGN KEY(idOrder) REFERENCES Orders(id),FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idProduct) REFERENCES Products(id),FOREIGN KEY(idSubscribable) REFERENCES Subscribables(id),FOREIGN KEY(idPlan) REFERENCES Plans(id),FOREIGN KEY(idCurrency) REFERENCES Currencies(id));

-- table Orders
CREATE TABLE Orders (id INTEGER PRIMARY KEY,idUser INTEGER NOT NULL,stripeCheckoutSessionID STRING NOT NULL,paddleCheckoutTransactionID STRING NOT NULL,idCurrency INTEGER NOT NULL,amount REAL NOT NULL,datetime REAL NOT NULL,status INTEGER NOT NULL,failureMessage STRING NOT NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idCurrency) REFERENCES Currencies(id));

-- table Plans
CREATE TABLE Plans (id INTEGER PRIMARY KEY,idSubscribable INTEGER NOT NULL,idCurrency INTEGER NOT NULL,interval TEXT NOT NULL,dbAmount REAL NOT NULL,stripeCode TEXT NOT NULL,paddleCode TEXT NOT NULL,FOREIGN KEY(idSubscribable) REFERENCES Subscribables(id),FOREIGN KEY(idCurrency) REFERENCES Currencies(id));

-- table Plays
CREATE TABLE Plays (id INTEGER PRIMARY KEY,idUser INTEGER NULL,idSong INTEGER NOT NULL,datetime REAL NOT NULL,length REAL NOT NULL,externalScreen INTEGER NOT NULL,subscribed INTEGER NOT NULL,uploaded REAL NOT NULL,FOREIGN KEY(idUser) REFERENCES Users(id));

-- table PriceBandItems
CREATE TABLE PriceBandItems (id INTEGER PRIMARY KEY,idPriceBand INTEGER NOT NULL,idCurrency INTEGER NOT NULL,idSubscribable INTEGER NOT NULL,stripeCode TEXT NOT NULL,paddleCode TEXT NOT NULL,dbAmount REAL NOT NULL,FOREIGN KEY(idPriceBand) REFERENCES PriceBands(id),FOREIGN KEY(idCurrency) REFERENCES Currencies(id),FOREIGN KEY(idSubscribable) REFERENCES Subscribables(id));

-- table PriceBands
CREATE TABLE PriceBands (id INTEGER PRIMARY KEY,name TEXT NOT NULL);

-- table ProductItems
CREATE TABLE ProductItems (id INTEGER PRIMARY KEY,idProduct INTEGER NOT NULL,idSong INTEGER NOT NULL,FOREIGN KEY(idProduct) REFERENCES Products(id),FOREIGN KEY(idSong) REFERENCES Songs(id));

-- table Products
CREATE TABLE Products (id INTEGER PRIMARY KEY,name TEXT NOT NULL,appleCode TEXT NOT NULL,stripeCode TEXT NOT NULL,idPriceBand INTEGER NOT NULL,FOREIGN KEY(idPriceBand) REFERENCES PriceBands(id));

-- table ReportItems
CREATE TABLE ReportItems (id INTEGER PRIMARY KEY,idReport INTEGER NOT NULL,name TEXT NOT NULL,value TEXT NOT NULL,FOREIGN KEY(idReport) REFERENCES Reports(id));

-- table ReportPermissions
CREATE TABLE ReportPermissions (id INTEGER PRIMARY KEY,idUser INTEGER NOT NULL,idReport INTEGER NOT NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idReport) REFERENCES Reports(id));

-- table Reports
CREATE TABLE Reports (id INTEGER PRIMARY KEY,name TEXT NOT NULL,sql TEXT NOT NULL);

-- table Resets
CREATE TABLE Resets (id INTEGER PRIMARY KEY,value TEXT NOT NULL,email TEXT NOT NULL,done INTEGER NOT NULL,timeout TEXT NOT NULL);

-- table ServiceItems
CREATE TABLE ServiceItems (id INTEGER PRIMARY KEY,idService INTEGER NOT NULL,sequence INTEGER NOT NULL,idSong INTEGER NULL,idSlide INTEGER NULL,idSlideFolder INTEGER NULL,FOREIGN KEY(idService) REFERENCES Services(id),FOREIGN KEY(idSong) REFERENCES Songs(id),FOREIGN KEY(idSlide) REFERENCES Slides(id),FOREIGN KEY(idSlideFolder) REFERENCES SlideFolders(id));

-- table Services
CREATE TABLE Services (id INTEGER PRIMARY KEY,idUser INTEGER NULL,name TEXT NOT NULL,FOREIGN KEY(idUser) REFERENCES Users(id));

-- table Sessions
CREATE TABLE Sessions (id INTEGER PRIMARY KEY,value TEXT NOT NULL,idUser INTEGER NOT NULL,idClient INTEGER NULL,timeout TEXT NOT NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idClient) REFERENCES Clients(id));

-- table Settings
CREATE TABLE Settings (id INTEGER PRIMARY KEY,key TEXT NOT NULL,value TEXT NOT NULL);

-- table SlideFolders
CREATE TABLE SlideFolders (id INTEGER PRIMARY KEY,idUser INTEGER NULL,idParent INTEGER NULL,name TEXT NOT NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idParent) REFERENCES SlideFolders(id));

-- table Slides
CREATE TABLE Slides (id INTEGER PRIMARY KEY,idUser INTEGER NULL,idFolder INTEGER NULL,sequence INTEGER NOT NULL,name TEXT NOT NULL,content TEXT NOT NULL,font TEXT NOT NULL,fontSize INTEGER NOT NULL,lines INTEGER NOT NULL,background TEXT NOT NULL,colourFrom INTEGER NOT NULL,colourTo INTEGER NOT NULL, align INTEGER NOT NULL DEFAULT 0,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idFolder) REFERENCES SlideFolders(id));

-- table Songs
CREATE TABLE Songs (id INTEGER PRIMARY KEY,idUser INTEGER NULL,filename TEXT NOT NULL,title TEXT NOT NULL,subtitle TEXT NOT NULL,artists TEXT NOT NULL,ccli INTEGER NOT NULL,duration DOUBLE NOT NULL,key TEXT NOT NULL,pitchChange INTEGER NOT NULL,capoPosition INTEGER NOT NULL,bpm INTEGER NOT NULL,tempoChange INTEGER NOT NULL,idSlide INTEGER NOT NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idSlide) REFERENCES Slides(id));

-- table Subscribables
CREATE TABLE Subscribables (id INTEGER PRIMARY KEY,name TEXT NOT NULL,stripeCode TEXT NOT NULL,paddleCode TEXT NOT NULL,bits INTEGER NOT NULL);

-- table Subscriptions
CREATE TABLE Subscriptions (id INTEGER PRIMARY KEY,idUser INTEGER NOT NULL,idPlan INTEGER NOT NULL,stripeCode TEXT NOT NULL,paddleCode TEXT NOT NULL,status INTEGER NOT NULL,validUntil REAL NOT NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idPlan) REFERENCES Plans(id));

-- table TablePermissions
CREATE TABLE TablePermissions (id INTEGER PRIMARY KEY,tableName TEXT NOT NULL,idUser INTEGER NOT NULL,canRead INTEGER NOT NULL,canInsert INTEGER NOT NULL,canUpdate INTEGER NOT NULL,canDelete INTEGER NOT NULL,FOREIGN KEY(idUser) REFERENCES Users(id));

-- table TransactionItems
CREATE TABLE TransactionItems (id INTEGER PRIMARY KEY,idTransaction INTEGER NOT NULL,idUser INTEGER NOT NULL,idProduct INTEGER NULL,idSubscribable INTEGER NULL,idPlan INTEGER NULL,externalID TEXT NOT NULL,idCurrency INTEGER NOT NULL,amount REAL NOT NULL,fxRate REAL NOT NULL,datetime REAL NOT NULL,FOREIGN KEY(idTransaction) REFERENCES Transactions(id),FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idProduct) REFERENCES Products(id),FOREIGN KEY(idSubscribable) REFERENCES Subscribables(id),FOREIGN KEY(idPlan) REFERENCES Plans(id),FOREIGN KEY(idCurrency) REFERENCES Currencies(id));

-- table Transactions
CREATE TABLE Transactions (id INTEGER PRIMARY KEY,idUser INTEGER NOT NULL,externalSource INTEGER NOT NULL,externalID STRING NOT NULL,idOrder INTEGER NULL,idGrossCurrency INTEGER NOT NULL,grossAmount REAL NOT NULL,idNetCurrency INTEGER NOT NULL,netAmount REAL NOT NULL,datetime REAL NOT NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idOrder) REFERENCES Orders(id),FOREIGN KEY(idGrossCurrency) REFERENCES Currencies(id),FOREIGN KEY(idNetCurrency) REFERENCES Currencies(id));

-- table Users
CREATE TABLE Users (id INTEGER PRIMARY KEY,username TEXT NOT NULL,email TEXT NOT NULL,password TEXT NOT NULL,salt TEXT NOT NULL,name TEXT NOT NULL,idAddress INTEGER NULL,stripeID TEXT NOT NULL,paddleID TEXT NOT NULL,maxClients INTEGER NOT NULL,FOREIGN KEY(idAddress) REFERENCES Addresses(id));

-- table Visits
CREATE TABLE Visits (id INTEGER PRIMARY KEY,datetime REAL NOT NULL,ip TEXT NOT NULL,country TEXT NOT NULL,page TEXT NOT NULL,browser TEXT NOT NULL,platform TEXT NOT NULL,idUser INTEGER NULL,lastdatetime REAL NULL,FOREIGN KEY(idUser) REFERENCES Users(id));
